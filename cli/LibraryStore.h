// Storing codes into a library file from the command line, by the rules every command that
// changes a library follows: the library made where there is none, else read as a library
// (262,144 bytes exactly); its folder locked from reading it to saving it, so that two
// commands storing into one folder keep each other's codes; saved in one step.
#pragma once

#include "cli/Command.h"
#include "document/LibraryDocument.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavrel::cli {

// What a command does with rows that already hold a code or a name, the window's three
// answers: refuse (the default, naming the rows), --overwrite, or --fill-empty.
enum class OccupiedRows { Refuse, Overwrite, FillEmpty };
inline constexpr Option kOverwriteOption{
    .longName = "--overwrite",
    .shortName = "",
    .valueName = "",
    .help = "replace the codes and names of rows that hold one (else such rows are refused)"};
inline constexpr Option kFillEmptyOption{
    .longName = "--fill-empty",
    .shortName = "",
    .valueName = "",
    .help = "pass over rows that hold a code or a name, filling empty rows only"};
// The choice --overwrite and --fill-empty make; std::nullopt after the usage error for both.
std::optional<OccupiedRows> occupiedRowsOption(const Invocation& run);

// "row 7", "rows 0-15, 20 and 400-404": the rows in order, runs joined, at most ten runs
// named and the rest counted.
std::string rowsText(const std::vector<std::size_t>& rows);
// The refusal of occupied rows: "rows 0-15 already hold a code or a name (--overwrite ...)".
std::string occupiedRefusal(const std::vector<std::size_t>& rows);

// Checks `path` before a command does its slow part (reading files, waiting for a press):
// standard output going into it, a file there that is no library, and a library or folder
// the user may not save into are refused. The library as it stands (an empty one where there
// is none), or nullptr after reporting.
std::unique_ptr<LibraryDocument> checkLibraryTarget(const Invocation& run, const std::string& path);

// Locks the library's folder, reads the library (or starts a new one), lets `change` change
// it and saves it. `change` returns false, having reported why, to leave the library as it
// was. kExitOk, or kExitFailed after reporting.
int storeInLibrary(const Invocation& run, const std::string& path,
                   const std::function<bool(LibraryDocument&)>& change);

} // namespace tavrel::cli
