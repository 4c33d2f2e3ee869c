#include "ui/Services.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>

namespace tavrel::ui {

DesktopServices::DesktopServices() = default;
DesktopServices::~DesktopServices()
{
    delete dialog_.data();
}

// Qt's own dialog matches its name filters in any letter case on every platform; the native
// choosers do not all do so. A save asks before replacing a file (Qt's own question). The
// dialog is built once and kept: building one costs more than showing it.
QString DesktopServices::askFileName(QWidget* parent, const SaveQuestion& question, bool save,
                                     QString* chosenFilter)
{
    if (!dialog_) {
        dialog_ = new QFileDialog(parent);
        dialog_->setOptions(QFileDialog::DontUseNativeDialog);
        dialog_->setFileMode(QFileDialog::AnyFile); // a new name may be typed
    } else if (dialog_->parentWidget() != parent) {
        dialog_->setParent(parent, dialog_->windowFlags());
    }
    // Only what differs from the last question is set: new filters or a new accept mode make
    // the dialog filter and lay out its whole listing again.
    dialog_->setWindowTitle(question.title);
    const QStringList filters = question.filter.split(QStringLiteral(";;"));
    if (dialog_->nameFilters() != filters)
        dialog_->setNameFilters(filters);
    else if (dialog_->selectedNameFilter() != filters.constFirst())
        dialog_->selectNameFilter(filters.constFirst()); // each question starts at the first
    if (const auto mode = save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen;
        dialog_->acceptMode() != mode)
        dialog_->setAcceptMode(mode);
    // The extension follows the filter the user picks.
    auto suffixOf = [&question, filters](const QString& filter) {
        const auto at = filters.indexOf(filter);
        return at >= 0 && at < question.suffixes.size() ? question.suffixes.at(at) : QString();
    };
    dialog_->setDefaultSuffix(suffixOf(filters.constFirst()));
    const auto follow =
        QObject::connect(dialog_, &QFileDialog::filterSelected, dialog_,
                         [dialog = dialog_.data(), suffixOf](const QString& filter) {
                             dialog->setDefaultSuffix(suffixOf(filter));
                         });
    dialog_->setDirectory(question.folder.isEmpty() ? QDir::currentPath() : question.folder);
    // The name the last question chose (an imported file, a library) is never offered again:
    // the kept dialog's name field and its selection start empty, then take this question's
    // name, if any.
    for (const char* list : {"listView", "treeView"})
        if (auto* view = dialog_->findChild<QAbstractItemView*>(QString::fromLatin1(list)))
            view->clearSelection();
    if (auto* name = dialog_->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->clear();
    if (!question.name.isEmpty())
        dialog_->selectFile(question.name);
    const bool accepted = dialog_->exec() == QDialog::Accepted;
    QObject::disconnect(follow);
    // The kept dialog's name completion list would otherwise stay on screen over the window.
    for (auto* completer : dialog_->findChildren<QCompleter*>())
        if (completer->popup() != nullptr)
            completer->popup()->hide();
    if (!accepted || dialog_->selectedFiles().isEmpty())
        return {};
    if (chosenFilter != nullptr)
        *chosenFilter = dialog_->selectedNameFilter();
    return dialog_->selectedFiles().constFirst();
}

QString DesktopServices::openFileName(QWidget* parent, const QString& title, const QString& filter,
                                      const QString& folder)
{
    return askFileName(parent, {title, filter, folder, {}, {}}, false, nullptr);
}

QString DesktopServices::saveFileName(QWidget* parent, const SaveQuestion& question,
                                      QString* chosenFilter)
{
    return askFileName(parent, question, true, chosenFilter);
}

int DesktopServices::choose(QWidget* parent, const QString& title, const QString& text,
                            const QStringList& buttons)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    QList<QPushButton*> pushButtons;
    for (const QString& label : buttons)
        pushButtons << box.addButton(label, QMessageBox::ActionRole);
    box.setDefaultButton(pushButtons.constFirst());
    box.setEscapeButton(pushButtons.constLast());
    box.exec();
    const auto at = pushButtons.indexOf(qobject_cast<QPushButton*>(box.clickedButton()));
    return at < 0 ? static_cast<int>(buttons.size()) - 1 : static_cast<int>(at);
}

void DesktopServices::message(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
    box.exec();
}

SaveChoice DesktopServices::askToSave(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, parent);
    QPushButton* save = box.addButton(QStringLiteral("&Save"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QStringLiteral("&Discard"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save)
        return SaveChoice::Save;
    if (box.clickedButton() == discard)
        return SaveChoice::Discard;
    return SaveChoice::Cancel;
}

std::optional<QString> DesktopServices::askText(QWidget* parent, const QString& title,
                                                const QString& label, const QString& text)
{
    bool ok = false;
    QString answer = QInputDialog::getText(parent, title, label, QLineEdit::Normal, text, &ok);
    if (!ok)
        return std::nullopt;
    return answer;
}

std::optional<QString> DesktopServices::clipboardText()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (data == nullptr || !data->hasText())
        return std::nullopt;
    return data->text();
}

void DesktopServices::setClipboardText(const QString& text)
{
    QApplication::clipboard()->setText(text);
}

bool DesktopServices::runDialog(QDialog& dialog)
{
    return dialog.exec() == QDialog::Accepted;
}

} // namespace tavrel::ui
