#include "formats/Import.h"

#include "formats/Registry.h"
#include "library/FileError.h"
#include "library/ReadFile.h"

#include <cerrno>
#include <memory>

namespace tavrel {

ImportResult readCodes(std::string_view text, const std::string& fileName, const Format* format,
                       const CodeSink* sink)
{
    if (format == nullptr)
        format = sniffFormat(text);
    if (format == nullptr)
        return ImportResult::failed("not a file of codes in any format Tavrel reads");
    return format->read(text, fileName, sink);
}

ImportResult readCodesFile(const std::string& path)
{
    return readCodesFileAs(path, nullptr);
}

ImportResult readCodesForLibrary(const std::string& path)
{
    std::vector<NamedSignal> kept;
    const CodeSink sink = [&kept](NamedSignal&& code) {
        if (kept.size() < kRecordCount)
            kept.push_back(std::move(code));
    };
    ImportResult result = readCodesFileAs(path, nullptr, &sink);
    result.codes = std::move(kept);
    return result;
}

ImportResult readCodesFileAs(const std::string& path, const Format* format, const CodeSink* sink)
{
    ReadFile file(path);
    if (!file.failure().empty())
        return ImportResult::failed(file.failure());
    if (file.size() > kMaxImportBytes)
        return ImportResult::failed("larger than 64 MiB, no list of codes");
    // Not zeroed first: the read fills it, and zeroing a large file's worth of fresh memory
    // was a twentieth of converting one.
    const auto text = std::make_unique_for_overwrite<char[]>(file.size() + 1);
    const ssize_t got = file.readUpTo(text.get(), file.size());
    if (got < 0)
        return ImportResult::failed(systemReason(errno));
    return readCodes(std::string_view(text.get(), static_cast<std::size_t>(got)), path, format,
                     sink);
}

} // namespace tavrel
