// Puts a window of a fixed outer size (frame included) in the middle of its screen, and
// keeps it there while the window manager adds its frame.
#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

namespace tavrel::ui {

// The client geometry that gives a window the frame `outer` (the size the window manager
// reports, frame included), centred in `available`; a frame larger than the area is cut to
// it, from the area's top left. `margins` is the frame around the client area.
QRect placedClientGeometry(QSize outer, const QMargins& margins, const QRect& available);

// Places its window when it is first shown, and again when the window manager's frame
// arrives (its size is known only after the window is mapped). Shown again later, the
// window stays where the user left it.
class FramePlacer : public QObject {
    Q_OBJECT
public:
    FramePlacer(QWidget& window, QSize outer);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMargins expectedFrame() const;
    void place();

    QWidget& window_;
    QSize outer_;
    QMargins placedWith_;
    bool placing_ = false; // from the first show until the frame is known
    bool shown_ = false;
};

} // namespace tavrel::ui
