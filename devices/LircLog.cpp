#include "devices/LircLog.h"

#include "lirc/LircLibrary.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace tavrel::devices {

namespace {

constexpr std::size_t kMaxReadBack = std::size_t{64} * 1024; // of one operation's lines
constexpr std::size_t kMaxReasons = 3;
constexpr std::size_t kMaxReasonChars = 200;

// A line as LIRC writes it: "Dec 15 18:39:48.47 host tavrel: Error: could not open /dev/lirc0".
std::string_view reasonOf(std::string_view line)
{
    for (std::string_view level : {": Error: ", ": Warning: "}) {
        if (const std::size_t at = line.find(level); at != std::string_view::npos) {
            std::string_view reason = line.substr(at + level.size());
            while (!reason.empty() && (reason.back() == ' ' || reason.back() == '\r'))
                reason.remove_suffix(1);
            // LIRC marks each opening of its log; that says nothing of a failure.
            if (reason.find("Log re-opened") != std::string_view::npos ||
                reason.find("Opening log") != std::string_view::npos)
                return {};
            return reason.substr(0, kMaxReasonChars);
        }
    }
    return {};
}

} // namespace

LircLog& LircLog::instance()
{
    static LircLog log;
    return log;
}

LircLog::LircLog()
{
    const LircLibrary* lirc = lircLibrary();
    if (lirc == nullptr)
        return; // nothing can be logged; opening a driver says why
    // Reading a remote file quiets LIRC's log once per process, the first time, by pointing
    // it at /dev/null. Having that done now means it never moves the log after this.
    quietLircLog();
    const char* tmp = std::getenv("TMPDIR");
    path_ = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/tavrel-lirc-XXXXXX";
    fd_ = ::mkostemp(path_.data(), O_CLOEXEC);
    if (fd_ < 0)
        path_ = "/dev/null";
    lirc->lirc_log_set_file(path_.c_str());
    lirc->lirc_log_open("tavrel", 0, LIRC_WARNING);
    if (fd_ >= 0)
        ::unlink(path_.c_str()); // LIRC has it open; nothing is left behind when Tavrel ends
}

std::uint64_t LircLog::mark() const
{
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0)
        return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

std::string LircLog::reasonsSince(std::uint64_t mark) const
{
    const std::uint64_t end = this->mark();
    if (fd_ < 0 || end <= mark)
        return {};
    const std::uint64_t from = std::max(mark, end > kMaxReadBack ? end - kMaxReadBack : 0);
    std::string text(static_cast<std::size_t>(end - from), '\0');
    const ssize_t got = ::pread(fd_, text.data(), text.size(), static_cast<off_t>(from));
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);

    std::vector<std::string> reasons;
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t end_of_line = rest.find('\n');
        const std::string_view line = rest.substr(0, end_of_line);
        rest = end_of_line == std::string_view::npos ? std::string_view()
                                                     : rest.substr(end_of_line + 1);
        const std::string_view reason = reasonOf(line);
        if (!reason.empty() && std::find(reasons.begin(), reasons.end(), reason) == reasons.end())
            reasons.emplace_back(reason);
    }
    if (reasons.size() > kMaxReasons)
        reasons.erase(reasons.begin(), reasons.end() - kMaxReasons);
    std::string joined;
    for (const std::string& reason : reasons)
        joined += (joined.empty() ? "" : "; ") + reason;
    return joined;
}

} // namespace tavrel::devices
