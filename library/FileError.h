// What a failed library file operation tells its caller: which file, and the system's reason.
#pragma once

#include <string>

namespace tavrel {

struct FileError {
    std::string path;
    std::string reason;
};

// The reason text for an errno value, as the system words it.
std::string systemReason(int errorNumber);

} // namespace tavrel
