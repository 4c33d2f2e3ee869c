// The main window's questions for files: opening and saving a library, importing and exporting
// codes. Each task keeps its own folder (and an export its own name), and the filters of the
// import and export dialogs come from the format table.
#pragma once

#include "formats/Registry.h"

#include <QString>

#include <array>
#include <string>

class QWidget;

namespace tavrel::ui {

class UiServices;

class FileQuestions {
public:
    enum class Task { Open, Save, Import, Export, Count };

    FileQuestions(UiServices& services, QWidget* parent);

    // Each returns the chosen file name, or an empty text when the user cancelled.
    QString libraryToOpen();
    // Offers the library's own file name (or none); replacing a file asks first.
    QString librarySaveAs(const std::string& currentPath);
    QString codesToImport();
    struct ExportTarget {
        QString fileName;
        const Format* format = nullptr; // null when the chosen filter is no format's
        QString filter;
    };
    // Offers the last export's name; a typed name without an extension gets the format's.
    ExportTarget exportTarget();

    // A file the task used: its folder is where that task's dialog opens next.
    void remember(Task task, const QString& fileName);

private:
    QString folderFor(Task task) const;

    UiServices& services_;
    QWidget* parent_;
    QString lastFolder_; // of the library last opened or saved
    std::array<QString, static_cast<std::size_t>(Task::Count)> folders_;
    QString exportName_; // the file name the last export chose
};

} // namespace tavrel::ui
