#include "ui/Placement.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace tavrel::ui {

QRect placedClientGeometry(QSize outer, const QMargins& margins, const QRect& available)
{
    const int width = std::min(outer.width(), available.width());
    const int height = std::min(outer.height(), available.height());
    const QRect frame(available.x() + (available.width() - width) / 2,
                      available.y() + (available.height() - height) / 2, width, height);
    return frame.marginsRemoved(margins);
}

FramePlacer::FramePlacer(QWidget& window, QSize outer)
    : QObject(&window)
    , window_(window)
    , outer_(outer)
{
    window_.installEventFilter(this);
}

bool FramePlacer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &window_)
        return false;
    if (event->type() == QEvent::Show && !shown_) {
        shown_ = true;
        placing_ = true;
        place();
    } else if (placing_ && window_.windowHandle() != nullptr) {
        const QMargins margins = window_.windowHandle()->frameMargins();
        if (margins != placedWith_)
            place();
        placing_ = margins.isNull(); // once the frame is there, the place is settled
    }
    return false;
}

void FramePlacer::place()
{
    const QWindow* handle = window_.windowHandle();
    placedWith_ = handle != nullptr ? handle->frameMargins() : QMargins();
    const QScreen* screen = window_.screen();
    if (screen == nullptr)
        return;
    window_.setGeometry(placedClientGeometry(outer_, placedWith_, screen->availableGeometry()));
}

} // namespace tavrel::ui
