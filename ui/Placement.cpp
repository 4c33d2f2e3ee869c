#include "ui/Placement.h"

#include <QEvent>
#include <QGuiApplication>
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
    } else if (placing_ && window_.windowHandle() != nullptr &&
               !window_.windowHandle()->frameMargins().isNull()) {
        placing_ = false; // once the frame is there, the place is settled
        if (window_.windowHandle()->frameMargins() != placedWith_)
            place();
    }
    return false;
}

// The window's frame once the window manager has drawn it. Before that, the frame of a window
// it has already framed is the best guess: when the guess is right, the window need not be
// resized, and painted again, once its own frame arrives.
QMargins FramePlacer::expectedFrame() const
{
    const QWindow* handle = window_.windowHandle();
    if (handle != nullptr && !handle->frameMargins().isNull())
        return handle->frameMargins();
    for (const QWindow* other : QGuiApplication::topLevelWindows())
        if (other != handle && other->isVisible() && !other->frameMargins().isNull())
            return other->frameMargins();
    return {};
}

void FramePlacer::place()
{
    placedWith_ = expectedFrame();
    const QScreen* screen = window_.screen();
    if (screen == nullptr)
        return;
    window_.setGeometry(placedClientGeometry(outer_, placedWith_, screen->availableGeometry()));
}

} // namespace tavrel::ui
