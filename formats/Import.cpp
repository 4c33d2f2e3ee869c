#include "formats/Import.h"

#include "formats/LircRemote.h"
#include "formats/ProntoList.h"
#include "library/FileError.h"
#include "library/ReadFile.h"

#include <cerrno>

namespace tavrel {

namespace {

constexpr std::size_t kMaxImportBytes = 64 << 20; // far beyond any list of 1024 codes

ImportResult failedFile(const std::string& reason)
{
    ImportResult result;
    result.notes.push_back({0, reason});
    return result;
}

} // namespace

ImportResult readCodes(std::string_view text, const std::string& fileName)
{
    if (looksLikeLircRemote(text))
        return readLircRemote(text, fileName);
    return readProntoList(text);
}

ImportResult readCodesFile(const std::string& path)
{
    ReadFile file(path);
    if (!file.failure().empty())
        return failedFile(file.failure());
    if (file.size() > kMaxImportBytes)
        return failedFile("larger than 64 MiB, no list of codes");
    std::string text(file.size(), '\0');
    const ssize_t got = file.readUpTo(text.data(), text.size());
    if (got < 0)
        return failedFile(systemReason(errno));
    text.resize(static_cast<std::size_t>(got));
    return readCodes(text, path);
}

std::string exportCodes(const CodeLibrary& library, const NameList& names, ExportFormat format)
{
    return format == ExportFormat::Lirc ? writeLircRemote(library, names)
                                        : writeProntoList(library, names);
}

} // namespace tavrel
