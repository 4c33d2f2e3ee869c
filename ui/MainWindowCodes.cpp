// The main window's commands that make a code for the data area other than by Convert: a code
// from a protocol's numbers.
#include "ui/DataArea.h"
#include "ui/MainWindow.h"
#include "ui/ProtocolDialog.h"
#include "ui/Services.h"

namespace tavrel::ui {

void MainWindow::newCodeFromProtocol()
{
    ProtocolDialog dialog(this);
    if (!services_.runDialog(dialog) || !dialog.code())
        return;
    const EncodedBlock& code = *dialog.code();
    changeDataArea(QStringLiteral("New Code from Protocol"),
                   [&] { dataArea_->showBytes(code.block); });
    if (!code.notes.empty()) {
        QStringList notes;
        for (const std::string& note : code.notes)
            notes << QString::fromStdString(note);
        services_.message(this, kAppTitle, notes.join(QLatin1Char('\n')));
    }
}

} // namespace tavrel::ui
