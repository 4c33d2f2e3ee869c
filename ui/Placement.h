// Puts a window of a designed outer size (frame included) in the middle of its screen.
#pragma once

#include <QSize>

class QWidget;

namespace tavrel::ui {

// Where the window system draws a frame, its size comes off the client area.
void centreOnScreen(QWidget& window, QSize outerSize);

} // namespace tavrel::ui
