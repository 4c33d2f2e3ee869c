// Inputs the benchmarks share: a typical NEC-style code, a code of the full 999 characters,
// and a full library with a name in every record.
#pragma once

#include "library/CodeLibrary.h"

#include <memory>
#include <string>

namespace tavrel::bench {

inline const std::string kNecCode =
    "0000 006D 0022 0002 0157 00AC 0015 0016 0015 0016 0015 0041 0015 0016 0015 0016 0015 0016 "
    "0015 0016 0015 0016 0015 0041 0015 0041 0015 0016 0015 0041 0015 0041 0015 0041 0015 0041 "
    "0015 0041 0015 0016 0015 0041 0015 0016 0015 0016 0015 0016 0015 0016 0015 0016 0015 0016 "
    "0015 0041 0015 0016 0015 0041 0015 0041 0015 0041 0015 0041 0015 0041 0015 0041 0015 0689 "
    "0157 0056 0015 0E94";

inline std::string longCode()
{
    std::string text = "0000 006D 0000 00C6";
    while (text.size() + 10 <= 999)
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

} // namespace tavrel::bench
