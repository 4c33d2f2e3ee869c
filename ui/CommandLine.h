// The command line of the tavrel program: --help, --version, and library files to open at
// start (EDIT.lir, --master MASTER.lir). Read before any window exists, so --help and
// --version work without a display.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tavrel::ui {

struct StartRequest {
    QString editFile;   // empty: none
    QString masterFile; // empty: none
    // Set when the program should print `output` and end with this status at once.
    std::optional<int> exitStatus;
    QString output;
    bool outputIsError = false;
};

// `arguments` begins with the program's name, as argv does.
StartRequest parseCommandLine(const QStringList& arguments);

} // namespace tavrel::ui
