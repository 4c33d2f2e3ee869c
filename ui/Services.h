// What the windows ask of the desktop (file choosers, message boxes, the clipboard), behind
// one seam so tests answer in advance and never block on a modal window.
#pragma once

#include <QFileDialog>
#include <QPointer>
#include <QString>

#include <optional>

class QWidget;

namespace tavrel::ui {

// The answers to "save the changes first?".
enum class SaveChoice { Save, Discard, Cancel };

class UiServices {
public:
    virtual ~UiServices() = default;
    // The chosen file name, or an empty text when the user cancels. The dialog opens in
    // `folder` (the working folder when it is empty).
    virtual QString openFileName(QWidget* parent, const QString& title, const QString& filter,
                                 const QString& folder) = 0;
    // `filter` may hold several filters separated by ";;"; the one the user picked goes to
    // `chosenFilter` where one is given.
    virtual QString saveFileName(QWidget* parent, const QString& title, const QString& filter,
                                 const QString& folder, QString* chosenFilter = nullptr) = 0;
    virtual void message(QWidget* parent, const QString& title, const QString& text) = 0;
    // "&Save" (Return), "&Discard" (Alt+D) or "Cancel" (Escape).
    virtual SaveChoice askToSave(QWidget* parent, const QString& title, const QString& text) = 0;
    // std::nullopt when the clipboard holds no text.
    virtual std::optional<QString> clipboardText() = 0;
    virtual void setClipboardText(const QString& text) = 0;
};

// The real desktop: Qt's own file dialogs, message boxes and the system clipboard.
class DesktopServices : public UiServices {
public:
    DesktopServices();
    ~DesktopServices() override;
    QString openFileName(QWidget* parent, const QString& title, const QString& filter,
                         const QString& folder) override;
    QString saveFileName(QWidget* parent, const QString& title, const QString& filter,
                         const QString& folder, QString* chosenFilter = nullptr) override;
    void message(QWidget* parent, const QString& title, const QString& text) override;
    SaveChoice askToSave(QWidget* parent, const QString& title, const QString& text) override;
    std::optional<QString> clipboardText() override;
    void setClipboardText(const QString& text) override;

    // The file dialog, once it has been shown (for tests and the benchmark to drive).
    QFileDialog* fileDialog() const { return dialog_; }

private:
    QString askFileName(QWidget* parent, const QString& title, const QString& filter,
                        const QString& folder, bool save, QString* chosenFilter);

    // A child of the window it last served, which may delete it first.
    QPointer<QFileDialog> dialog_;
};

} // namespace tavrel::ui
