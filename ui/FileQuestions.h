// The main window's questions for files: opening and saving a library, importing and exporting
// codes. Each task keeps its own folder, a save or an export offers the library's own name and
// never another file's, and the filters of the import and export dialogs come from the format
// table.
#pragma once

#include "formats/Registry.h"

#include <QString>

#include <array>
#include <string>
#include <vector>

class QWidget;

namespace tavrel::ui {

class UiServices;

class FileQuestions {
public:
    enum class Task { Open, Save, Import, Export, Count };

    FileQuestions(UiServices& services, QWidget* parent);

    // Each returns the chosen file name, or an empty text when the user cancelled.
    QString libraryToOpen();
    // Offers the library's own file name (or none); a name typed without an extension gets
    // ".lir"; replacing a file asks first.
    QString librarySaveAs(const std::string& currentPath);
    // Starts on every file any format reads ("All code files").
    QString codesToImport();
    struct ExportTarget {
        QString fileName;
        const Format* format = nullptr; // null when the chosen filter is no format's
        QString filter;
    };
    // Offers the library's name with the first format's extension (the dialog changes the
    // extension with the format picked), none when the library has no file or that name would
    // be a library's own file; a typed name without an extension gets the format's.
    ExportTarget exportTarget(const std::string& libraryPath,
                              const std::vector<std::string>& libraryFiles);

    // A file the task used: its folder is where that task's dialog opens next.
    void remember(Task task, const QString& fileName);

private:
    QString folderFor(Task task) const;

    UiServices& services_;
    QWidget* parent_;
    QString lastFolder_; // of the library last opened or saved
    std::array<QString, static_cast<std::size_t>(Task::Count)> folders_;
};

// True when `a` and `b` name one file (through links and hard links too); false when either
// does not exist.
bool sameFile(const std::string& a, const std::string& b);

// "All code files (*.txt *.conf ...)": every pattern of the formats that serve `use`, once each.
QString allCodeFilesFilter(FormatUse use);

} // namespace tavrel::ui
