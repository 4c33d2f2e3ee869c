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

// The reason given for a path that names a FIFO, socket or device.
inline constexpr const char* kNotRegularFile = "not a regular file";

} // namespace tavrel
