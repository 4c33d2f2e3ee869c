#include "cli/LibraryStore.h"

#include "cli/Cli.h"
#include "library/SaveLock.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <memory>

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

bool checkLibraryTarget(const Invocation& run, const std::string& path)
{
    if (standardOutputIs(path)) {
        run.fail("standard output", isTheLibrary("standard output", path));
        return false;
    }
    // A file given in the library's place (the arguments swapped) is refused before anything
    // else is read.
    return openOrNew(run, path) != nullptr;
}

int storeInLibrary(const Invocation& run, const std::string& path,
                   const std::function<void(LibraryDocument&)>& change)
{
    // From reading the library to its save no other command may save into its folder: both
    // commands' codes then land, the second on top of the first.
    const SaveLock lock(path, kLockPatience);
    if (!lock.failure().empty())
        return run.fail(path, lock.failure());
    const auto library = openOrNew(run, path);
    if (!library)
        return kExitFailed;
    change(*library);
    if (auto error = library->saveAs(path))
        return run.fail(error->path, error->reason);
    return kExitOk;
}

} // namespace tavrel::cli
