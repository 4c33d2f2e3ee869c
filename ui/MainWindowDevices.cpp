// The main window's commands for receivers and transmitters: Learn (a code from a receiver
// into the data area or an edit row, undoably) and Send (the data area's code, or a library
// row's, through a transmitter, its outcome on the note bar). The devices are used off the
// window's thread; the window never waits for them.
#include "devices/Learn.h"
#include "signal/BlockText.h"
#include "ui/DataArea.h"
#include "ui/DeviceFields.h"
#include "ui/EditCommands.h"
#include "ui/LearnDialog.h"
#include "ui/MainWindow.h"
#include "ui/SendDialog.h"
#include "ui/Services.h"
#include "ui/StringGrid.h"

#include <QFutureWatcher>
#include <QUndoStack>
#include <QtConcurrent/QtConcurrentRun>

namespace tavrel::ui {

namespace {

QString fromStd(const std::string& text)
{
    return QString::fromStdString(text);
}

// The record's signal bytes, its name field left out.
SignalBlock signalOf(std::span<const std::uint8_t, kRecordSize> record)
{
    SignalBlock block{};
    std::copy(record.begin(), record.begin() + kNameOffset, block.begin());
    return block;
}

} // namespace

// Ctrl+L: into the edit row while the edit grid has the keyboard, else into the data area.
void MainWindow::learnCode()
{
    if (editGrid_->hasFocus())
        learnIntoEditRow();
    else
        openLearnDialog(std::nullopt);
}

void MainWindow::learnIntoEditRow()
{
    openLearnDialog(currentEditRow());
}

void MainWindow::openLearnDialog(std::optional<std::size_t> row)
{
    // A row that holds a code or a name is replaced only when the user says so, as Import
    // asks: asked before the learn, so no press is made in vain.
    if (row && !edit_.isEmptyRow(*row)) {
        const int answer = services_.choose(
            this, kAppTitle, QStringLiteral("Row %1 already holds a code or a name.").arg(*row),
            {QStringLiteral("Overwrite"), QStringLiteral("Fill empty rows only"),
             QStringLiteral("Cancel")});
        if (answer != 0 && answer != 1)
            return;
        if (answer == 1) {
            std::size_t empty = *row;
            while (empty < kRecordCount && !edit_.isEmptyRow(empty))
                ++empty;
            if (empty == kRecordCount) {
                services_.message(this, kAppTitle,
                                  QStringLiteral("No row from row %1 down is empty: nothing "
                                                 "is learned.")
                                      .arg(*row));
                return;
            }
            row = empty;
        }
    }
    std::optional<QString> name;
    if (row)
        name = fromStd(edit_.name(*row));
    auto* dialog = new LearnDialog(this, name);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this,
            [this, dialog, row] { takeLearnedCode(*dialog, row); });
    dialog->open(); // window-modal: the window paints on while the dialog waits
}

void MainWindow::takeLearnedCode(const LearnDialog& dialog, std::optional<std::size_t> row)
{
    if (!dialog.code())
        return;
    const LearnedCode& code = *dialog.code();
    const EncodedBlock shown = code.block(Destination::DataArea);
    undoStack_->beginMacro(QStringLiteral("Learn"));
    changeDataArea(QStringLiteral("Learn"), [&] { dataArea_->showBytes(shown.block); });
    QStringList notes;
    if (row) {
        const EncodedBlock stored = code.block(Destination::Record);
        RowsSnapshot before = edit_.snapshot({*row, 1});
        edit_.putBlock(*row, stored.block);
        edit_.setName(*row, dialog.name().toStdString());
        undoStack_->push(new LearnIntoRow(QStringLiteral("Learn"), edit_, std::move(before)));
        for (const std::string& note : stored.notes)
            notes << fromStd(note);
    } else {
        for (const std::string& note : shown.notes)
            notes << fromStd(note);
    }
    undoStack_->endMacro();
    QString where = row ? QStringLiteral("row %1").arg(*row) : QStringLiteral("the data area");
    showNote(
        QStringLiteral("Learned %1 into %2").arg(fromStd(code.decodeText()), where) +
        (notes.isEmpty() ? QString() : QStringLiteral(": ") + notes.join(QStringLiteral("; "))));
}

// Ctrl+T: the row of the library grid that has the keyboard, else the data area.
void MainWindow::sendCode()
{
    if (masterGrid_->hasFocus())
        sendFromMaster();
    else if (editGrid_->hasFocus())
        sendFromEditGrid();
    else
        askToSend(readBytes(dataArea_->cells()), QStringLiteral("the data area's code"));
}

void MainWindow::sendFromMaster()
{
    const auto row = static_cast<std::size_t>(masterGrid_->currentRow());
    askToSend(signalOf(master_.record(row)),
              QStringLiteral("row %1 of the master library").arg(row));
}

void MainWindow::sendFromEditGrid()
{
    const std::size_t row = currentEditRow();
    askToSend(signalOf(edit_.record(row)), QStringLiteral("row %1 of the edit library").arg(row));
}

void MainWindow::askToSend(const SignalBlock& block, const QString& what)
{
    auto* dialog = new SendDialog(this, what);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog, block, what] {
        startSending(dialog->request(), dialog->copies(), block, what);
    });
    dialog->open();
}

void MainWindow::startSending(const DeviceRequest& request, unsigned copies,
                              const SignalBlock& block, const QString& what)
{
    showNote(QStringLiteral("Sending %1\u2026").arg(what));
    auto* watcher = new QFutureWatcher<SendReport>(this);
    connect(watcher, &QFutureWatcher<SendReport>::finished, this, [this, watcher, copies, what] {
        watcher->deleteLater();
        const SendReport report = watcher->result();
        QString text = report.error
                           ? QStringLiteral("Not sent: %1").arg(fromStd(report.error->text()))
                           : QStringLiteral("Sent %1 %2")
                                 .arg(what, copies == 1 ? QStringLiteral("once")
                                                        : QStringLiteral("%1 times").arg(copies));
        for (const std::string& note : report.notes)
            text += QStringLiteral("; ") + fromStd(note);
        showNote(text);
    });
    watcher->setFuture(QtConcurrent::run(deviceThreads(), [request, copies, block] {
        return tavrel::sendCode(request, block, copies);
    }));
}

} // namespace tavrel::ui
