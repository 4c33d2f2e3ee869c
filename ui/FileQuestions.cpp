#include "ui/FileQuestions.h"

#include "ui/Ansi.h"
#include "ui/Services.h"

#include <QFileInfo>
#include <QStringList>

namespace tavrel::ui {

namespace {

const QString kOpenTitle = QStringLiteral("Load IR Data File");
const QString kSaveTitle = QStringLiteral("Save IR Data File");
const QString kImportTitle = QStringLiteral("Import Codes");
const QString kExportTitle = QStringLiteral("Export Codes");
const QString kLibraryFilter = QStringLiteral("Ir Files (*.lir)");
// Open also lists every file, so a library saved without the extension can be found again.
const QString kOpenFilter = QStringLiteral("Ir Files (*.lir);;All files (*)");
const QString kAllFiles = QStringLiteral("All files (*)");

QString joined(const std::vector<std::string>& filters)
{
    QStringList list;
    for (const std::string& filter : filters)
        list << QString::fromStdString(filter);
    return list.join(QStringLiteral(";;"));
}

// "txt" of a format whose first pattern is "*.txt"; none for a format without one.
QString extensionOf(const Format& format)
{
    if (format.patterns.empty() || !format.patterns.front().starts_with("*."))
        return {};
    return QString::fromUtf8(format.patterns.front().substr(2));
}

} // namespace

FileQuestions::FileQuestions(UiServices& services, QWidget* parent)
    : services_(services)
    , parent_(parent)
{
}

// The folder the task last used, else that of the library last opened or saved.
QString FileQuestions::folderFor(Task task) const
{
    const QString& own = folders_[static_cast<std::size_t>(task)];
    return own.isEmpty() ? lastFolder_ : own;
}

void FileQuestions::remember(Task task, const QString& fileName)
{
    const QString folder = QFileInfo(fileName).absolutePath();
    folders_[static_cast<std::size_t>(task)] = folder;
    if (task == Task::Open || task == Task::Save)
        lastFolder_ = folder;
    if (task == Task::Export)
        exportName_ = QFileInfo(fileName).fileName();
}

QString FileQuestions::libraryToOpen()
{
    return services_.openFileName(parent_, kOpenTitle, kOpenFilter, folderFor(Task::Open));
}

QString FileQuestions::librarySaveAs(const std::string& currentPath)
{
    const QString name =
        currentPath.empty() ? QString() : QFileInfo(fromPath(currentPath)).fileName();
    return services_.saveFileName(parent_,
                                  {kSaveTitle, kLibraryFilter, folderFor(Task::Save), name, {}});
}

// The readable formats' filters, and every file: the content decides how a file is read.
QString FileQuestions::codesToImport()
{
    QString filter = joined(fileFilters(FormatUse::Import));
    filter += (filter.isEmpty() ? QString() : QStringLiteral(";;")) + kAllFiles;
    return services_.openFileName(parent_, kImportTitle, filter, folderFor(Task::Import));
}

FileQuestions::ExportTarget FileQuestions::exportTarget()
{
    QStringList extensions;
    for (const Format* format : formatsFor(FormatUse::Export))
        extensions << extensionOf(*format);
    ExportTarget target;
    target.fileName = services_.saveFileName(parent_,
                                             {kExportTitle, joined(fileFilters(FormatUse::Export)),
                                              folderFor(Task::Export), exportName_, extensions},
                                             &target.filter);
    if (!target.fileName.isEmpty())
        target.format = formatOfFilter(target.filter.toStdString(), FormatUse::Export);
    return target;
}

} // namespace tavrel::ui
