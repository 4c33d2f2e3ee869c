#include "ui/Placement.h"

#include <QRect>
#include <QScreen>
#include <QWidget>

namespace tavrel::ui {

void centreOnScreen(QWidget& window, QSize outerSize)
{
    const QSize frame = window.frameGeometry().size() - window.geometry().size();
    window.resize(outerSize - frame);
    if (const QScreen* display = window.screen()) {
        QRect outer(QPoint(), outerSize);
        outer.moveCenter(display->availableGeometry().center());
        window.move(outer.topLeft());
    }
}

} // namespace tavrel::ui
