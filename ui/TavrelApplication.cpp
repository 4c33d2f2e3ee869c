#include "ui/TavrelApplication.h"

#include "ui/Layout.h"
#include "ui/Services.h"

#include <QFont>
#include <QMessageBox>
#include <QProxyStyle>

#include <exception>

namespace tavrel::ui {

namespace {

// The designed faces are rarely installed off their home platform; these have close widths.
void applyDesignFonts()
{
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("DejaVu Sans"), QStringLiteral("Nimbus Sans"),
                                QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    QFont::insertSubstitutions(QStringLiteral("Courier New"),
                               {QStringLiteral("Nimbus Mono PS"), QStringLiteral("Liberation Mono"),
                                QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Mono")});
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(layout::kFormFontPixels);
    QApplication::setFont(font);
}

class HintTimingStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay)
            return TavrelApplication::kHintShowDelayMs;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

} // namespace

TavrelApplication::TavrelApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Tavrel"));
    applyDesignFonts();
    setStyle(new HintTimingStyle);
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
