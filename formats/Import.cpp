#include "formats/Import.h"

#include "formats/LircRemote.h"
#include "formats/ProntoList.h"
#include "library/AtomicFile.h"
#include "library/FileError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tavrel {

namespace {

constexpr off_t kMaxImportBytes = 64 << 20; // far beyond any list of 1024 codes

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
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return failedFile(systemReason(errno));
    struct stat st {};
    std::string text;
    std::string reason;
    if (::fstat(fd, &st) != 0)
        reason = systemReason(errno);
    else if (S_ISDIR(st.st_mode))
        reason = systemReason(EISDIR);
    else if (!S_ISREG(st.st_mode))
        reason = kNotRegularFile;
    else if (st.st_size > kMaxImportBytes)
        reason = "larger than 64 MiB, no list of codes";
    if (reason.empty()) {
        text.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        while (got < text.size()) {
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                reason = systemReason(errno);
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        text.resize(got);
    }
    ::close(fd);
    if (!reason.empty())
        return failedFile(reason);
    return readCodes(text, path);
}

std::string exportCodes(const CodeLibrary& library, const NameList& names, ExportFormat format)
{
    return format == ExportFormat::Lirc ? writeLircRemote(library, names)
                                        : writeProntoList(library, names);
}

} // namespace tavrel
