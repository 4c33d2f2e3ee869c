// The application object: Tavrel's title and fonts, hint timing, and the last word on an
// exception that escapes an event handler (a message box, then the event loop goes on).
#pragma once

#include <QApplication>

namespace tavrel::ui {

class UiServices;

class TavrelApplication : public QApplication {
    Q_OBJECT
public:
    TavrelApplication(int& argc, char** argv);

    void setServices(UiServices* services) { services_ = services; }
    bool notify(QObject* receiver, QEvent* event) override;

    // "Message" becomes "Message."; a message with its full stop stays as it is.
    static QString exceptionText(const char* what);
    void showException(const QString& text);

    // Hints appear once the pointer has rested 500 ms and stay 2.5 s, as users expect.
    static constexpr int kHintShowDelayMs = 500;
    static constexpr int kHintHideDelayMs = 2500;

private:
    UiServices* services_ = nullptr;
};

} // namespace tavrel::ui
