#include "ui/FileQuestions.h"

#include "ui/Ansi.h"
#include "ui/Services.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <filesystem>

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
const QString kLibrarySuffix = QStringLiteral("lir");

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
}

QString FileQuestions::libraryToOpen()
{
    return services_.openFileName(parent_, kOpenTitle, kOpenFilter, folderFor(Task::Open));
}

QString FileQuestions::librarySaveAs(const std::string& currentPath)
{
    const QString name =
        currentPath.empty() ? QString() : QFileInfo(fromPath(currentPath)).fileName();
    return services_.saveFileName(
        parent_, {kSaveTitle, kLibraryFilter, folderFor(Task::Save), name, {kLibrarySuffix}});
}

// Every file a format reads first, then each readable format's filter, and every file: the
// content decides how a file is read.
QString FileQuestions::codesToImport()
{
    QString filter = joined(fileFilters(FormatUse::Import));
    if (!filter.isEmpty())
        filter = allCodeFilesFilter(FormatUse::Import) + QStringLiteral(";;") + filter +
                 QStringLiteral(";;");
    filter += kAllFiles;
    return services_.openFileName(parent_, kImportTitle, filter, folderFor(Task::Import));
}

FileQuestions::ExportTarget
FileQuestions::exportTarget(const std::string& libraryPath,
                            const std::vector<std::string>& libraryFiles)
{
    QStringList extensions;
    for (const Format* format : formatsFor(FormatUse::Export))
        extensions << extensionOf(*format);
    QString name;
    QString folder = folderFor(Task::Export);
    if (!libraryPath.empty() && !extensions.isEmpty()) {
        const QFileInfo library(fromPath(libraryPath));
        name = library.completeBaseName() +
               (extensions.front().isEmpty() ? QString() : QLatin1Char('.') + extensions.front());
        const QString offered =
            QDir(folder.isEmpty() ? QDir::currentPath() : folder).absoluteFilePath(name);
        for (const std::string& file : libraryFiles)
            if (!file.empty() && sameFile(toPath(offered), file))
                name.clear(); // never a library's own file
    }
    ExportTarget target;
    target.fileName = services_.saveFileName(
        parent_, {kExportTitle, joined(fileFilters(FormatUse::Export)), folder, name, extensions},
        &target.filter);
    if (!target.fileName.isEmpty())
        target.format = formatOfFilter(target.filter.toStdString(), FormatUse::Export);
    return target;
}

bool sameFile(const std::string& a, const std::string& b)
{
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

QString allCodeFilesFilter(FormatUse use)
{
    QStringList patterns;
    for (const Format* format : formatsFor(use))
        for (const std::string_view pattern : format->patterns)
            if (const QString text =
                    QString::fromUtf8(pattern.data(), static_cast<qsizetype>(pattern.size()));
                !patterns.contains(text))
                patterns << text;
    return QStringLiteral("All code files (%1)").arg(patterns.join(QLatin1Char(' ')));
}

} // namespace tavrel::ui
