#include "ui/GraphWindow.h"

#include "protocols/Decode.h"
#include "ui/DataArea.h"
#include "ui/Layout.h"
#include "ui/Placement.h"
#include "ui/TavrelApplication.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace tavrel::ui {

namespace {

using namespace layout;

QColor colorOf(std::uint32_t rgb)
{
    return QColor::fromRgb(static_cast<QRgb>(rgb));
}

// The pixels a line from `from` to `to` covers on the canvas the steps are written for: the
// start point included, the end point left out. The trace is made of horizontal and vertical
// lines, which come out as exact pixel runs; any other line is left to QPainter.
void drawLine(QPainter& painter, const QPen& pen, QPoint from, QPoint to)
{
    if (from == to)
        return;
    if (from.x() != to.x() && from.y() != to.y()) {
        painter.drawLine(from, to);
        return;
    }
    const QPoint step((to.x() > from.x()) - (to.x() < from.x()),
                      (to.y() > from.y()) - (to.y() < from.y()));
    const QPoint last = to - step;
    const QPoint topLeft(std::min(from.x(), last.x()), std::min(from.y(), last.y()));
    const QPoint bottomRight(std::max(from.x(), last.x()), std::max(from.y(), last.y()));
    painter.fillRect(QRect(topLeft, bottomRight), pen.color()); // both corners inside
}

// Carries out the drawing steps, aliased, with 1-pixel lines.
void replay(QPainter& painter, const DrawSteps& steps)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen;
    QPoint at;
    for (const DrawStep& step : steps) {
        switch (step.kind) {
        case DrawStep::Kind::FillRect:
            painter.fillRect(QRect(step.x, step.y, step.x2 - step.x, step.y2 - step.y),
                             colorOf(step.color));
            break;
        case DrawStep::Kind::SetPen:
            pen = QPen(colorOf(step.color), step.width, Qt::SolidLine, Qt::FlatCap);
            painter.setPen(pen);
            break;
        case DrawStep::Kind::MoveTo:
            at = {step.x, step.y};
            break;
        case DrawStep::Kind::LineTo:
            drawLine(painter, pen, at, {step.x, step.y});
            at = {step.x, step.y};
            break;
        }
    }
}

QString fromLatin1(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The keyboard cursor's marker: a bar under the element, below the low level, so no pixel of
// the trace changes; at least this wide, so an element of 0 or 1 pixels can be seen.
constexpr int kMarkerTop = kLowY + 6;
constexpr int kMarkerHeight = 5;
constexpr int kMarkerMinWidth = 3;

// The controls' extent: where the window's client is smaller, they scroll.
constexpr QSize kControlsExtent(kGraphPanelRect.right() + 1 + kGraphPanelRect.left(),
                                kDecodeLineRect.bottom() + 1);

QRect markerOver(ElementSpan span)
{
    const int left = static_cast<int>(span.left);
    const int width = static_cast<int>(span.right - span.left);
    if (width < kMarkerMinWidth)
        return {left + width / 2 - kMarkerMinWidth / 2, kMarkerTop, kMarkerMinWidth, kMarkerHeight};
    return {left, kMarkerTop, width, kMarkerHeight};
}

} // namespace

GraphImage::GraphImage(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("graphImage"));
    setToolTipDuration(TavrelApplication::kHintHideDelayMs);
}

void GraphImage::draw(DrawSteps steps, QRect marker)
{
    steps_ = std::move(steps);
    marker_ = marker;
    // Every drawing starts by filling the whole surface, so the panel under it need not paint.
    setAttribute(Qt::WA_OpaquePaintEvent, !steps_.empty());
    update();
}

QImage GraphImage::picture() const
{
    if (steps_.empty())
        return {};
    QImage image(size(), QImage::Format_RGB32);
    QPainter painter(&image);
    replay(painter, steps_);
    if (!marker_.isNull())
        painter.fillRect(marker_, palette().color(QPalette::Highlight));
    return image;
}

void GraphImage::paintEvent(QPaintEvent*)
{
    if (steps_.empty())
        return;
    QPainter painter(this);
    replay(painter, steps_);
    if (!marker_.isNull())
        painter.fillRect(marker_, palette().color(QPalette::Highlight));
}

void GraphImage::mousePressEvent(QMouseEvent* event)
{
    QToolTip::hideText(); // a press hides the hint that is showing
    emit pressed(event->button(), static_cast<int>(event->position().x()));
    event->accept();
}

void GraphImage::contextMenuEvent(QContextMenuEvent* event)
{
    emit menuRequested(event->globalPos());
    event->accept();
}

GraphWindow::GraphWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("graphWindow"));
    setWindowTitle(QStringLiteral("Ir Data"));
    resize(kGraphWidth, kGraphHeight);
    new FramePlacer(*this, QSize(kGraphWidth, kGraphHeight));
    // The window itself takes the keys: the trace, the cursor and the zoom all answer them.
    setFocusPolicy(Qt::StrongFocus);

    panel_ = new QFrame(this);
    panel_->setObjectName(QStringLiteral("graphPanel"));
    panel_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel_->setGeometry(kGraphPanelRect);
    image_ = new GraphImage(panel_);
    image_->setGeometry(kGraphImageRect);
    image_->installEventFilter(this);
    decodeLine_ = new QLabel(this);
    decodeLine_->setObjectName(QStringLiteral("decodeLine"));
    decodeLine_->setGeometry(kDecodeLineRect);
    decodeLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    zoomMenu_ = new QMenu(this);
    zoomMenu_->setObjectName(QStringLiteral("zoomMenu"));
    const struct {
        const char* objectName;
        const char* text;
        void (GraphWindow::*command)();
        const char* keys; // shown beside the entry, working anywhere in the window
    } entries[] = {
        {"zoomIn", "Zoom &IN", &GraphWindow::zoomIn, "Ctrl+="},
        {"zoomOut", "Zoom &OUT", &GraphWindow::zoomOut, "Ctrl+-"},
        {"fullSize", "&Full Size", &GraphWindow::fullSize, "Ctrl+0"},
    };
    for (const auto& entry : entries) {
        QAction* action = zoomMenu_->addAction(QString::fromLatin1(entry.text));
        action->setObjectName(QString::fromLatin1(entry.objectName));
        action->setShortcut(QKeySequence(QString::fromLatin1(entry.keys)));
        connect(action, &QAction::triggered, this, entry.command);
        addAction(action);
    }
    // Ctrl++ as well as Ctrl+=: on many keyboards "+" is Shift+=.
    auto* zoomInPlus = new QAction(this);
    zoomInPlus->setShortcut(QKeySequence(QStringLiteral("Ctrl++")));
    connect(zoomInPlus, &QAction::triggered, this, &GraphWindow::zoomIn);
    addAction(zoomInPlus);

    setAccessibleName(QStringLiteral("Graph"));
    image_->setAccessibleName(QStringLiteral("Waveform"));
    image_->setAccessibleDescription(
        QStringLiteral("The code as a trace; a press selects its byte in the data area, the "
                       "right button opens Zoom IN, Zoom OUT and Full Size. Tab and Shift+Tab "
                       "step through the elements, Return selects one, Left, Right, Home, End "
                       "and the wheel move a zoomed trace"));
    decodeLine_->setAccessibleName(QStringLiteral("Protocol"));
    connect(image_, &GraphImage::pressed, this, &GraphWindow::locateElement);
    connect(image_, &GraphImage::menuRequested, zoomMenu_,
            [this](const QPoint& at) { zoomMenu_->popup(at); });
}

bool GraphWindow::holdsCode(const CellTexts& cells)
{
    Waveform reading;
    reading.showGraph(cells);
    return reading.lastElement() != 0;
}

void GraphWindow::showGraph(const CellTexts& cells)
{
    const QString caption =
        fromLatin1(waveform_.showGraph(cells, image_->width(), image_->height()));
    cursor_ = 0; // a fresh reading may hold another code
    cursorShown_ = false;
    wheelAngle_ = 0;
    // Nothing to draw: said plainly, not as a carrier of 4608 kHz lasting 0 ms.
    const bool none = waveform_.lastElement() == 0;
    setWindowTitle(none ? QStringLiteral("Ir Data: no code") : caption);
    redraw(none ? DrawSteps{{DrawStep::Kind::FillRect, 0, 0, image_->width(), image_->height(),
                             kWhite}}
                : waveform_.drawGraph());
    decodeLine_->setText(none ? QStringLiteral("The data area holds no code.")
                              : QString::fromStdString(decodeText(waveform_.graphBytes())));
    // A selectable label lays its text out inside its first paint and then asks for another;
    // laid out now, it paints once.
    decodeLine_->sizeHint();
}

void GraphWindow::resizeEvent(QResizeEvent* event)
{
    if (scrollBox_ == nullptr && (event->size().width() < kControlsExtent.width() ||
                                  event->size().height() < kControlsExtent.height()))
        makeScrollable();
    if (scrollBox_ != nullptr)
        scrollBox_->setGeometry(rect());
    QWidget::resizeEvent(event);
}

// On a screen too small for the window (a large scale on a small screen) the window is
// fitted to the screen and its controls scroll. Where it fits, the controls sit straight on
// the window, without the scroll area's cost at each first show.
void GraphWindow::makeScrollable()
{
    scrollBox_ = new QScrollArea(this);
    scrollBox_->setObjectName(QStringLiteral("graphScrollBox"));
    scrollBox_->setFrameShape(QFrame::NoFrame);
    scrollBox_->setWidgetResizable(true);
    scrollBox_->setFocusPolicy(Qt::NoFocus);
    scrollBox_->installEventFilter(this);
    auto* client = new QWidget;
    client->setMinimumSize(kControlsExtent);
    for (QWidget* control : {static_cast<QWidget*>(panel_), static_cast<QWidget*>(decodeLine_)}) {
        control->setParent(client); // keeps its place, hidden until shown again
        control->show();
    }
    scrollBox_->setWidget(client);
    scrollBox_->setGeometry(rect());
    scrollBox_->show();
}

void GraphWindow::redraw(DrawSteps steps)
{
    image_->draw(std::move(steps), cursorMarker());
}

QRect GraphWindow::cursorMarker() const
{
    if (!cursorShown_)
        return {};
    const std::optional<ElementSpan> span = waveform_.span(cursor_);
    if (!span || span->left >= static_cast<std::uint32_t>(image_->width()))
        return {};
    return markerOver(*span);
}

void GraphWindow::zoomIn()
{
    redraw(waveform_.zoomIn());
}

void GraphWindow::zoomOut()
{
    redraw(waveform_.zoomOut());
}

void GraphWindow::fullSize()
{
    redraw(waveform_.fullSize());
}

void GraphWindow::locateElement(Qt::MouseButton, int x)
{
    const HitResult hit = waveform_.hitTest(x);
    locate(hit);
    // The keyboard goes on from the element pressed; the picture stays the trace alone.
    cursor_ = hit.index;
    if (cursorShown_) {
        cursorShown_ = false;
        redraw(waveform_.drawGraph());
    }
}

void GraphWindow::locate(const HitResult& hit)
{
    emit elementLocated(hit.row, hit.column);
    image_->setToolTip(fromLatin1(hit.hint));
}

// Tab and Shift+Tab step the cursor instead of moving the focus: the window has nothing else
// to focus.
bool GraphWindow::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0 &&
            (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            moveCursor(key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier) == 0);
            return true;
        }
    }
    return QWidget::event(event);
}

void GraphWindow::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier) {
        openMenuFromKeyboard();
        return;
    }
    if (modifiers != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        close();
        break;
    case Qt::Key_Menu:
        openMenuFromKeyboard();
        break;
    case Qt::Key_Left:
        redraw(waveform_.panLeft());
        break;
    case Qt::Key_Right:
        redraw(waveform_.panRight());
        break;
    case Qt::Key_Home:
        redraw(waveform_.panHome());
        break;
    case Qt::Key_End:
        redraw(waveform_.panEnd());
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        locateCursor();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

// The Menu key arrives as a context menu request on some window systems, as a key on others.
void GraphWindow::contextMenuEvent(QContextMenuEvent* event)
{
    if (event->reason() != QContextMenuEvent::Keyboard) {
        event->ignore();
        return;
    }
    openMenuFromKeyboard();
    event->accept();
}

bool GraphWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Keys that reach the scroll area from a control inside go on to the window, which pans
    // the trace with them rather than scrolling.
    if (watched == scrollBox_ && event->type() == QEvent::KeyPress) {
        event->ignore();
        return true;
    }
    // The wheel over the trace pans it while there is somewhere to go; else it scrolls.
    if (watched == image_ && event->type() == QEvent::Wheel && waveform_.canPan()) {
        const QPoint angle = static_cast<QWheelEvent*>(event)->angleDelta();
        wheelAngle_ += std::abs(angle.x()) > std::abs(angle.y()) ? angle.x() : angle.y();
        const int notches = wheelAngle_ / QWheelEvent::DefaultDeltasPerStep;
        wheelAngle_ -= notches * QWheelEvent::DefaultDeltasPerStep;
        if (notches != 0) {
            // Turned away from the user (or to the left): earlier elements, as a page scrolls.
            for (int i = 0; i < std::abs(notches); ++i)
                notches > 0 ? waveform_.panLeft() : waveform_.panRight();
            redraw(waveform_.drawGraph());
        }
        event->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void GraphWindow::moveCursor(bool forward)
{
    const std::uint32_t last = waveform_.lastElement();
    if (last == 0)
        return; // no code, nothing to step through
    std::uint32_t next = 0;
    if (cursor_ == 0)
        next = waveform_.startIndex(); // the first element in view
    else
        next = forward ? cursor_ + 1 : cursor_ - 1;
    cursor_ = std::clamp<std::uint32_t>(next, 1, last);
    cursorShown_ = true;
    redraw(waveform_.panToShow(cursor_));
    showCursorHint();
}

void GraphWindow::showCursorHint()
{
    const QRect marker = cursorMarker();
    if (marker.isNull())
        return;
    // On a small screen the window's view follows the marker too.
    const QRect onImage = marker.intersected(image_->rect());
    if (scrollBox_ != nullptr) {
        QWidget* client = scrollBox_->widget();
        const QPoint right = image_->mapTo(client, onImage.bottomRight());
        const QPoint left = image_->mapTo(client, onImage.bottomLeft());
        scrollBox_->ensureVisible(right.x(), right.y(), kGraphImageRect.left(), 0);
        scrollBox_->ensureVisible(left.x(), left.y(), kGraphImageRect.left(), 0);
    }

    QToolTip::showText(image_->mapToGlobal(onImage.bottomLeft()),
                       fromLatin1(waveform_.describe(cursor_).hint), image_, {},
                       TavrelApplication::kHintHideDelayMs);
}

void GraphWindow::locateCursor()
{
    if (!cursorShown_)
        return;
    redraw(waveform_.panToShow(cursor_));
    locate(waveform_.locate(cursor_));
    showCursorHint();
}

// As a right press on the cursor's element: the element is located, so a zoom starts there.
void GraphWindow::openMenuFromKeyboard()
{
    if (zoomMenu_->isVisible())
        return;
    QPoint at(0, 0);
    if (cursorShown_) {
        locateCursor();
        const QRect marker = cursorMarker().intersected(image_->rect());
        if (!marker.isNull())
            at = marker.bottomLeft();
    }
    zoomMenu_->popup(image_->mapToGlobal(at));
}

} // namespace tavrel::ui
