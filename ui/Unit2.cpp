#include "ui/Unit2.h"

#include "ui/DataAreaLink.h"
#include "ui/Layout.h"
#include "ui/Placement.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QToolTip>

namespace tavrel::ui {

namespace {

using namespace layout;

class HintTimingStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay)
            return kHintShowDelayMs;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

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

// Carries out the drawing steps on a canvas, aliased, with 1-pixel lines.
void replay(QImage& image, const DrawSteps& steps)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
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

} // namespace

void installHintTiming()
{
    QApplication::setStyle(new HintTimingStyle);
}

GraphImage::GraphImage(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Image1"));
    setToolTipDuration(kHintHideDelayMs);
}

void GraphImage::draw(const DrawSteps& steps)
{
    if (picture_.size() != size())
        picture_ = QImage(size(), QImage::Format_RGB32);
    replay(picture_, steps);
    update();
}

void GraphImage::paintEvent(QPaintEvent*)
{
    if (picture_.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
}

void GraphImage::mousePressEvent(QMouseEvent* event)
{
    QToolTip::hideText(); // a press hides the hint that is showing
    emit MouseDown(event->button(), static_cast<int>(event->position().x()));
    event->accept();
}

void GraphImage::contextMenuEvent(QContextMenuEvent* event)
{
    emit menuRequested(event->globalPos());
    event->accept();
}

TForm2::TForm2(DataAreaLink& dataArea, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , dataArea_(dataArea)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Ir Data"));
    resize(kGraphWidth, kGraphHeight);

    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setGeometry(kGraphPanel1);
    Image1 = new GraphImage(Panel1);
    Image1->setGeometry(kImage1);

    PopupMenu1 = new QMenu(this);
    const struct {
        const char* name;
        const char* text;
        void (TForm2::*handler)();
    } entries[] = {
        {"ZoomIN1", "Zoom IN", &TForm2::ZoomIN1Click},
        {"ZoomOUT1", "Zoom OUT", &TForm2::ZoomOUT1Click},
        {"FullSize1", "Full Size", &TForm2::FullSize1Click},
    };
    for (const auto& entry : entries) {
        QAction* action = PopupMenu1->addAction(QString::fromLatin1(entry.text));
        action->setObjectName(QString::fromLatin1(entry.name));
        connect(action, &QAction::triggered, this, entry.handler);
    }
    connect(Image1, &GraphImage::MouseDown, this, &TForm2::Image1MouseDown);
    connect(Image1, &GraphImage::menuRequested, PopupMenu1,
            [this](const QPoint& at) { PopupMenu1->popup(at); });
}

void TForm2::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (placed_)
        return; // shown again, it stays where the user left it
    placed_ = true;
    centreOnScreen(*this, QSize(kGraphWidth, kGraphHeight));
}

void TForm2::ShowGraph()
{
    const std::string caption =
        model.ShowGraph(dataArea_.dataCells(), Image1->width(), Image1->height());
    setWindowTitle(QString::fromLatin1(caption.data(), static_cast<qsizetype>(caption.size())));
    Image1->draw(model.DrawGraph());
}

void TForm2::ZoomIN1Click()
{
    Image1->draw(model.zoomIn());
}

void TForm2::ZoomOUT1Click()
{
    Image1->draw(model.zoomOut());
}

void TForm2::FullSize1Click()
{
    Image1->draw(model.fullSize());
}

void TForm2::Image1MouseDown(Qt::MouseButton, int x)
{
    const HitResult hit = model.hitTest(x);
    dataArea_.selectDataCell(hit.row, hit.column);
    Image1->setToolTip(
        QString::fromLatin1(hit.hint.data(), static_cast<qsizetype>(hit.hint.size())));
}

} // namespace tavrel::ui
