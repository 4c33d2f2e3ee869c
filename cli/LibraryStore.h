// Storing codes into a library file from the command line, by the rules every command that
// changes a library follows: the library made where there is none, else read as a library
// (262,144 bytes exactly); its folder locked from reading it to saving it, so that two
// commands storing into one folder keep each other's codes; saved in one step.
#pragma once

#include "cli/Command.h"
#include "document/LibraryDocument.h"

#include <functional>
#include <string>

namespace tavrel::cli {

// Checks `path` before a command does its slow part (reading files, waiting for a press):
// standard output going into it, and a file there that is no library, are refused. False
// after reporting.
bool checkLibraryTarget(const Invocation& run, const std::string& path);

// Locks the library's folder, reads the library (or starts a new one), lets `change` change
// it and saves it. kExitOk, or kExitFailed after reporting.
int storeInLibrary(const Invocation& run, const std::string& path,
                   const std::function<void(LibraryDocument&)>& change);

} // namespace tavrel::cli
