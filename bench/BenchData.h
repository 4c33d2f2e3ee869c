// Inputs the benchmarks share: a typical NEC-style code, a code of the full 999 characters,
// and a full library with a name in every record.
#pragma once

#include "library/CodeLibrary.h"

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace tavrel::bench {

inline const std::string kNecCode =
    "0000 006D 0022 0002 0157 00AC 0015 0016 0015 0016 0015 0041 0015 0016 0015 0016 0015 0016 "
    "0015 0016 0015 0016 0015 0041 0015 0041 0015 0016 0015 0041 0015 0041 0015 0041 0015 0041 "
    "0015 0041 0015 0016 0015 0041 0015 0016 0015 0016 0015 0016 0015 0016 0015 0016 0015 0016 "
    "0015 0041 0015 0016 0015 0041 0015 0041 0015 0041 0015 0041 0015 0041 0015 0041 0015 0689 "
    "0157 0056 0015 0E94";

// A code of 98 repeat pairs, as long as fits 999 characters, its header saying so.
inline std::string longCode()
{
    std::string text = "0000 006D 0000 0062";
    for (int pair = 0; pair < 0x62; ++pair)
        text += " 0015 0041";
    return text;
}

inline std::unique_ptr<CodeLibrary> fullLibrary(NameList& names)
{
    auto library = std::make_unique<CodeLibrary>();
    for (std::size_t i = 0; i < kRecordCount; ++i) {
        for (std::size_t b = 0; b < kNameOffset; ++b)
            library->records[i][b] = static_cast<std::uint8_t>((i + b) % 254 + 1);
        names[i] = "Living room TV " + std::to_string(i);
    }
    applyNames(*library, names);
    return library;
}

// The physical floor of loading a library: open, read up to 256 KiB into `buffer`, close.
// Returns the bytes read, or -1.
inline long readWholeFile(const std::string& path, std::uint8_t* buffer)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    std::size_t got = 0;
    while (got < kLibraryFileSize) {
        const ssize_t n = ::read(fd, buffer + got, kLibraryFileSize - got);
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return static_cast<long>(got);
}

} // namespace tavrel::bench
