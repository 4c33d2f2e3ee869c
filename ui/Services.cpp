#include "ui/Services.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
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
// choosers do not all do so. No overwrite question, and no extension is ever added. The
// dialog is built once and kept: building one costs more than showing it.
QString DesktopServices::askFileName(QWidget* parent, const QString& title, const QString& filter,
                                     const QString& folder, bool save, QString* chosenFilter)
{
    if (!dialog_) {
        dialog_ = new QFileDialog(parent);
        dialog_->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
        dialog_->setFileMode(QFileDialog::AnyFile); // a new name may be typed
    } else if (dialog_->parentWidget() != parent) {
        dialog_->setParent(parent, dialog_->windowFlags());
    }
    // Only what differs from the last question is set: new filters or a new accept mode make
    // the dialog filter and lay out its whole listing again.
    dialog_->setWindowTitle(title);
    const QStringList filters = filter.split(QStringLiteral(";;"));
    if (dialog_->nameFilters() != filters)
        dialog_->setNameFilters(filters);
    else if (dialog_->selectedNameFilter() != filters.constFirst())
        dialog_->selectNameFilter(filters.constFirst()); // each question starts at the first
    if (const auto mode = save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen;
        dialog_->acceptMode() != mode)
        dialog_->setAcceptMode(mode);
    dialog_->setDirectory(folder.isEmpty() ? QDir::currentPath() : folder);
    dialog_->selectFile(QString());
    if (dialog_->exec() != QDialog::Accepted || dialog_->selectedFiles().isEmpty())
        return {};
    if (chosenFilter != nullptr)
        *chosenFilter = dialog_->selectedNameFilter();
    return dialog_->selectedFiles().constFirst();
}

QString DesktopServices::openFileName(QWidget* parent, const QString& title, const QString& filter,
                                      const QString& folder)
{
    return askFileName(parent, title, filter, folder, false, nullptr);
}

QString DesktopServices::saveFileName(QWidget* parent, const QString& title, const QString& filter,
                                      const QString& folder, QString* chosenFilter)
{
    return askFileName(parent, title, filter, folder, true, chosenFilter);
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

} // namespace tavrel::ui
