#include "ui/GraphWindow.h"

#include "protocols/Decode.h"
#include "ui/DataArea.h"
#include "ui/Layout.h"
#include "ui/Placement.h"
#include "ui/TavrelApplication.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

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

} // namespace

GraphImage::GraphImage(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("graphImage"));
    setToolTipDuration(TavrelApplication::kHintHideDelayMs);
}

void GraphImage::draw(DrawSteps steps)
{
    steps_ = std::move(steps);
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
    return image;
}

void GraphImage::paintEvent(QPaintEvent*)
{
    if (steps_.empty())
        return;
    QPainter painter(this);
    replay(painter, steps_);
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

    panel_ = new QFrame(this);
    panel_->setObjectName(QStringLiteral("graphPanel"));
    panel_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel_->setGeometry(kGraphPanelRect);
    image_ = new GraphImage(panel_);
    image_->setGeometry(kGraphImageRect);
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
                       "right button opens Zoom IN, Zoom OUT and Full Size"));
    decodeLine_->setAccessibleName(QStringLiteral("Protocol"));
    connect(image_, &GraphImage::pressed, this, &GraphWindow::locateElement);
    connect(image_, &GraphImage::menuRequested, zoomMenu_,
            [this](const QPoint& at) { zoomMenu_->popup(at); });
}

void GraphWindow::showGraph(const CellTexts& cells)
{
    setWindowTitle(fromLatin1(waveform_.showGraph(cells, image_->width(), image_->height())));
    image_->draw(waveform_.drawGraph());
    decodeLine_->setText(QString::fromStdString(decodeText(waveform_.graphBytes())));
    // A selectable label lays its text out inside its first paint and then asks for another;
    // laid out now, it paints once.
    decodeLine_->sizeHint();
}

void GraphWindow::zoomIn()
{
    image_->draw(waveform_.zoomIn());
}

void GraphWindow::zoomOut()
{
    image_->draw(waveform_.zoomOut());
}

void GraphWindow::fullSize()
{
    image_->draw(waveform_.fullSize());
}

void GraphWindow::locateElement(Qt::MouseButton, int x)
{
    const HitResult hit = waveform_.hitTest(x);
    emit elementLocated(hit.row, hit.column);
    image_->setToolTip(fromLatin1(hit.hint));
}

} // namespace tavrel::ui
