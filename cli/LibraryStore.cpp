#include "cli/LibraryStore.h"

#include "cli/Cli.h"
#include "library/AtomicFile.h"
#include "library/SaveLock.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <utility>

namespace tavrel::cli {

namespace {

// How long a command waits for another save into the library's folder to end.
constexpr std::chrono::milliseconds kLockPatience{2000};

bool exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 || errno != ENOENT;
}

// The library at `path`, or a new one where there is no file; nullptr after reporting.
std::unique_ptr<LibraryDocument> openOrNew(const Invocation& run, const std::string& path)
{
    auto library = std::make_unique<LibraryDocument>();
    if (exists(path)) {
        if (auto error = library->open(path, FileSize::Exact)) {
            run.fail(error->path, error->reason);
            return nullptr;
        }
    }
    return library;
}

} // namespace

std::optional<OccupiedRows> occupiedRowsOption(const Invocation& run)
{
    const bool overwrite = run.flag(kOverwriteOption.longName);
    const bool fillEmpty = run.flag(kFillEmptyOption.longName);
    if (overwrite && fillEmpty) {
        run.usageError("--fill-empty", "not with --overwrite: choose one");
        return std::nullopt;
    }
    return overwrite   ? OccupiedRows::Overwrite
           : fillEmpty ? OccupiedRows::FillEmpty
                       : OccupiedRows::Refuse;
}

std::string rowsText(const std::vector<std::size_t>& rows)
{
    constexpr std::size_t kNamedRuns = 10;
    std::vector<std::pair<std::size_t, std::size_t>> runs; // first, last
    for (const std::size_t row : rows) {
        if (!runs.empty() && runs.back().second + 1 == row)
            runs.back().second = row;
        else
            runs.emplace_back(row, row);
    }
    std::string text = rows.size() == 1 ? "row " : "rows ";
    std::size_t named = 0;
    const std::size_t shown = std::min(runs.size(), kNamedRuns);
    for (std::size_t i = 0; i < shown; ++i) {
        const auto [first, last] = runs[i];
        if (i > 0)
            text += i + 1 == shown && shown == runs.size() ? " and " : ", ";
        text += std::to_string(first);
        if (last != first)
            text += "-" + std::to_string(last);
        named += last - first + 1;
    }
    if (named < rows.size())
        text += " and " + std::to_string(rows.size() - named) + " more";
    return text;
}

std::string occupiedRefusal(const std::vector<std::size_t>& rows)
{
    const bool one = rows.size() == 1;
    return rowsText(rows) + (one ? " already holds" : " already hold") +
           " a code or a name: --overwrite replaces " + (one ? "it" : "them") +
           ", --fill-empty passes over " + (one ? "it" : "them");
}

std::unique_ptr<LibraryDocument> checkLibraryTarget(const Invocation& run, const std::string& path)
{
    if (standardOutputIs(path)) {
        run.fail("standard output", isTheLibrary("standard output", path));
        return nullptr;
    }
    // A file given in the library's place (the arguments swapped) is refused before anything
    // else is read.
    auto library = openOrNew(run, path);
    if (!library)
        return nullptr;
    // So is a library that could not be saved: found now rather than after the wait.
    if (auto error = checkSavable(path)) {
        run.fail(error->path, "cannot be saved into: " + error->reason);
        return nullptr;
    }
    return library;
}

int storeInLibrary(const Invocation& run, const std::string& path,
                   const std::function<bool(LibraryDocument&)>& change)
{
    // From reading the library to its save no other command may save into its folder: both
    // commands' codes then land, the second on top of the first.
    const SaveLock lock(path, kLockPatience);
    if (!lock.failure().empty())
        return run.fail(path, lock.failure());
    const auto library = openOrNew(run, path);
    if (!library)
        return kExitFailed;
    if (!change(*library))
        return kExitFailed;
    if (auto error = library->saveAs(path))
        return run.fail(error->path, error->reason);
    return kExitOk;
}

} // namespace tavrel::cli
