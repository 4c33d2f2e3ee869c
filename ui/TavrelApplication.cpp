#include "ui/TavrelApplication.h"

#include "ui/Layout.h"
#include "ui/Services.h"

#include <QFont>
#include <QMessageBox>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>

#include <exception>

namespace tavrel::ui {

namespace {

// The faces Tavrel prefers are seldom installed on Linux; these stand in with close widths.
// Liberation Mono is made to Courier New's metrics, and as TrueType it loads in a fraction
// of the time the Type 1 Nimbus Mono PS takes.
void applyPreferredFonts()
{
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("DejaVu Sans"), QStringLiteral("Nimbus Sans"),
                                QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    QFont::insertSubstitutions(QStringLiteral("Courier New"),
                               {QStringLiteral("Liberation Mono"), QStringLiteral("Nimbus Mono PS"),
                                QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Mono")});
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(layout::kFormFontPixels);
    QApplication::setFont(font);
}

// The platform's look, with Tavrel's hint timing and a focus frame that can be seen: two
// pixels of the highlight colour just outside the grid that has the keyboard.
constexpr int kFocusFrameWidth = 2;

class TavrelStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay)
            return TavrelApplication::kHintShowDelayMs;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override
    {
        if (metric == PM_FocusFrameHMargin || metric == PM_FocusFrameVMargin)
            return kFocusFrameWidth; // a ring just outside the grid

        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (element != CE_FocusFrame) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        constexpr int kWidth = kFocusFrameWidth;
        const QRect r = option->rect;
        const QColor color = option->palette.color(QPalette::Highlight);
        painter->fillRect(QRect(r.left(), r.top(), r.width(), kWidth), color);
        painter->fillRect(QRect(r.left(), r.bottom() - kWidth + 1, r.width(), kWidth), color);
        painter->fillRect(QRect(r.left(), r.top(), kWidth, r.height()), color);
        painter->fillRect(QRect(r.right() - kWidth + 1, r.top(), kWidth, r.height()), color);
    }
};

} // namespace

TavrelApplication::TavrelApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Tavrel"));
    applyPreferredFonts();
    setStyle(new TavrelStyle);
}

QString TavrelApplication::exceptionText(const char* what)
{
    QString text = QString::fromLocal8Bit(what);
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text;
}

void TavrelApplication::showException(const QString& text)
{
    const QString title = applicationName();
    if (services_ != nullptr)
        services_->message(activeWindow(), title, text);
    else
        QMessageBox::critical(activeWindow(), title, text);
}

bool TavrelApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        showException(exceptionText(error.what()));
    } catch (...) {
        showException(exceptionText("Unknown error"));
    }
    return false;
}

} // namespace tavrel::ui
