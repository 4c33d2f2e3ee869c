// The main window's commands that make a code for the data area other than by Convert (a code
// from a protocol's numbers) and that give the data area's code in another format's text.
#include "formats/Registry.h"
#include "signal/BlockText.h"
#include "signal/Windows1252.h"
#include "ui/DataArea.h"
#include "ui/MainWindow.h"
#include "ui/ProtocolDialog.h"
#include "ui/Services.h"

#include <algorithm>

namespace tavrel::ui {

void MainWindow::newCodeFromProtocol()
{
    if (!protocolDialog_)
        protocolDialog_ = new ProtocolDialog(this); // kept: the next code starts from this one
    ProtocolDialog& dialog = *protocolDialog_;
    if (!services_.runDialog(dialog) || !dialog.code())
        return;
    const EncodedBlock code = *dialog.code();
    changeDataArea(QStringLiteral("New Code from Protocol"),
                   [&] { dataArea_->showBytes(code.block); });
    if (!code.notes.empty()) {
        QStringList notes;
        for (const std::string& note : code.notes)
            notes << QString::fromStdString(note);
        services_.message(this, kAppTitle, notes.join(QLatin1Char('\n')));
    }
}

// The data area's code as one format's text on the clipboard; the note bar says so, with what
// the format could not hold: a copy asks for nothing, so nothing stops it.
void MainWindow::copyDataAreaAs(const Format& format)
{
    const SignalBlock block = readBytes(dataArea_->cells());
    // Where the data area shows the current row's code (the bytes it would store there), the
    // code is named as the row is.
    const std::size_t row = currentEditRow();
    const auto record = edit_.record(row);
    const SignalBlock stored = readRecordBytes(dataArea_->cells());
    const ExportResult copied =
        std::equal(record.begin(), record.begin() + kNameOffset, stored.begin())
            ? copyText(format, block, ansiFromUtf8(edit_.name(row)), row)
            : copyText(format, block);
    QStringList notes;
    for (const std::string& note : copied.notes)
        notes << QString::fromStdString(note);
    const QString name =
        QString::fromUtf8(format.copyAs.data(), static_cast<qsizetype>(format.copyAs.size()));
    if (copied.text.empty()) {
        services_.message(
            this, kAppTitle,
            QStringLiteral("Nothing was copied: %1").arg(notes.join(QLatin1Char('\n'))));
        return;
    }
    services_.setClipboardText(QString::fromStdString(copied.text));
    QString note = QStringLiteral("Copied as %1").arg(name);
    if (!notes.isEmpty())
        note += QStringLiteral(" (%1)").arg(notes.join(QStringLiteral("; ")));
    showNote(note);
}

} // namespace tavrel::ui
