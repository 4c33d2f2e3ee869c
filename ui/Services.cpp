#include "ui/Services.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>

namespace tavrel::ui {

namespace {

// Qt's own dialog matches its name filters in any letter case on every platform; the
// native choosers do not all do so. No overwrite question, and no extension is ever added.
QString askFileName(QWidget* parent, const QString& title, const QString& filter,
                    const QString& folder, QFileDialog::AcceptMode mode,
                    QString* chosenFilter = nullptr)
{
    QFileDialog dialog(parent, title, folder, filter);
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(QFileDialog::AnyFile); // the file need not exist, as before
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    if (chosenFilter != nullptr)
        *chosenFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString DesktopServices::openFileName(QWidget* parent, const QString& title, const QString& filter,
                                      const QString& folder)
{
    return askFileName(parent, title, filter, folder, QFileDialog::AcceptOpen);
}

QString DesktopServices::saveFileName(QWidget* parent, const QString& title, const QString& filter,
                                      const QString& folder, QString* chosenFilter)
{
    return askFileName(parent, title, filter, folder, QFileDialog::AcceptSave, chosenFilter);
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
