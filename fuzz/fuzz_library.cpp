// Any bytes loaded as a library file: names stay inside their field, and saving what was
// loaded then loading it again gives the same records and names.
#include "FuzzCheck.h"
#include "library/CodeLibrary.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tavrel;
    // Short inputs stand for whole files: repeat them so every record gets something.
    static std::vector<std::uint8_t> file;
    file.assign(data, data + size);
    if (size > 0 && size < 512) {
        file.resize(kLibraryFileSize);
        for (std::size_t at = size; at < kLibraryFileSize; at += size)
            std::memcpy(file.data() + at, data, std::min(size, kLibraryFileSize - at));
    }

    // Libraries are large; reuse them across runs as the windows do across a session.
    static auto first = std::make_unique<CodeLibrary>();
    static auto saved = std::make_unique<CodeLibrary>();
    static auto second = std::make_unique<CodeLibrary>();
    loadBytes(*first, file);
    const NameList names = recordNames(*first);
    for (std::size_t i = 0; i < kRecordCount; ++i) {
        FUZZ_CHECK(names[i].size() <= kNameMaxChars);
        FUZZ_CHECK(first->records[i][kRecordSize - 1] == 0);
    }

    *saved = *first;
    applyNames(*saved, names);
    FUZZ_CHECK(saved->records == first->records); // the names written are the names read
    const auto bytes = fileBytes(*saved);
    FUZZ_CHECK(bytes.size() == kLibraryFileSize);

    loadBytes(*second, bytes);
    FUZZ_CHECK(second->records == first->records);
    FUZZ_CHECK(recordNames(*second) == names);
    return 0;
}
