// What the windows ask of the desktop (file choosers, message boxes, the clipboard), behind
// one seam so tests answer in advance and never block on a modal window.
#pragma once

#include <QFileDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class QDialog;
class QWidget;

namespace tavrel::ui {

// The answers to "save the changes first?".
enum class SaveChoice { Save, Discard, Cancel };

// A question for a file to write.
struct SaveQuestion {
    QString title;
    QString filter; // several filters separated by ";;"
    QString folder; // where the dialog opens; the working folder when empty
    QString name;   // the file name offered, or none
    // One extension per filter, added to a typed name that has none: a library's "lir", an
    // export's formats'.
    QStringList suffixes;
};

class UiServices {
public:
    virtual ~UiServices() = default;
    // The chosen file name, or an empty text when the user cancels. The dialog opens in
    // `folder` (the working folder when it is empty).
    virtual QString openFileName(QWidget* parent, const QString& title, const QString& filter,
                                 const QString& folder) = 0;
    // The chosen file name, or an empty text when the user cancels. Replacing an existing file
    // asks first. The filter the user picked goes to `chosenFilter` where one is given.
    virtual QString saveFileName(QWidget* parent, const SaveQuestion& question,
                                 QString* chosenFilter = nullptr) = 0;
    virtual void message(QWidget* parent, const QString& title, const QString& text) = 0;
    // One of `buttons` (the first is the default, the last answers Escape); its index.
    virtual int choose(QWidget* parent, const QString& title, const QString& text,
                       const QStringList& buttons) = 0;
    // A line of text the user types, `text` offered; std::nullopt when cancelled.
    virtual std::optional<QString> askText(QWidget* parent, const QString& title,
                                           const QString& label, const QString& text) = 0;
    // "&Save" (Return), "&Discard" (Alt+D) or "Cancel" (Escape).
    virtual SaveChoice askToSave(QWidget* parent, const QString& title, const QString& text) = 0;
    // std::nullopt when the clipboard holds no text.
    virtual std::optional<QString> clipboardText() = 0;
    virtual void setClipboardText(const QString& text) = 0;
    // Runs one of Tavrel's own dialogs (a code from a protocol, a learned code) modally; true
    // when the user accepted it. A test answers by filling the dialog's fields instead.
    virtual bool runDialog(QDialog& dialog) = 0;
};

// The real desktop: Qt's own file dialogs, message boxes and the system clipboard.
class DesktopServices : public UiServices {
public:
    DesktopServices();
    ~DesktopServices() override;
    QString openFileName(QWidget* parent, const QString& title, const QString& filter,
                         const QString& folder) override;
    QString saveFileName(QWidget* parent, const SaveQuestion& question,
                         QString* chosenFilter = nullptr) override;
    void message(QWidget* parent, const QString& title, const QString& text) override;
    int choose(QWidget* parent, const QString& title, const QString& text,
               const QStringList& buttons) override;
    std::optional<QString> askText(QWidget* parent, const QString& title, const QString& label,
                                   const QString& text) override;
    SaveChoice askToSave(QWidget* parent, const QString& title, const QString& text) override;
    std::optional<QString> clipboardText() override;
    void setClipboardText(const QString& text) override;
    bool runDialog(QDialog& dialog) override;

    // The file dialog, once it has been shown (for tests and the benchmark to drive).
    QFileDialog* fileDialog() const { return dialog_; }

private:
    QString askFileName(QWidget* parent, const SaveQuestion& question, bool save,
                        QString* chosenFilter);

    // A child of the window it last served, which may delete it first.
    QPointer<QFileDialog> dialog_;
};

} // namespace tavrel::ui
