// Any text as a LIRC remote file in a folder of files to include (a remote, a file that
// includes itself, a FIFO, a link to /dev/zero, a subfolder), the second part of the input
// (after a line "--") written there as child.conf: the import ends (libFuzzer's timeout), the
// text LIRC is given holds no include line and grows by no more than the included files allow,
// and every code is a well-formed block within the bounds.
#include "FuzzCheck.h"
#include "formats/Lirc.h"
#include "lirc/LircBounds.h"
#include "lirc/LircIncludes.h"
#include "lirc/LircLines.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace {

const std::string& folder();

// Removes the folder when the process ends: every run would otherwise leave one behind.
void removeFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(folder(), ignored);
}

const std::string& folder()
{
    static const std::string path = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tavrel-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        const std::string remote = "begin remote\n  name R\n  flags RAW_CODES\n  gap 40000\n"
                                   "  begin raw_codes\n    name KEY_R\n      900 450 560\n"
                                   "  end raw_codes\nend remote\n";
        std::ofstream(pattern + "/remote.conf") << remote;
        std::ofstream(pattern + "/self.conf") << "include \"self.conf\"\ninclude \"*.conf\"\n";
        std::filesystem::create_directory(pattern + "/sub");
        std::ofstream(pattern + "/sub/a.conf") << "include \"../remote.conf\"\n" << remote;
        std::ofstream(pattern + "/sub/b.conf") << "include <../sub/a.conf>\n";
        ::mkfifo((pattern + "/fifo.conf").c_str(), 0600);
        std::filesystem::create_symlink("/dev/zero", pattern + "/zero.conf");
        return pattern;
    }();
    [[maybe_unused]] static const int removal = std::atexit(removeFolder);
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tavrel;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find("\n--\n");
    const std::string_view text = input.substr(0, split);
    const std::string_view child =
        split == std::string_view::npos ? std::string_view() : input.substr(split + 4);
    std::ofstream(folder() + "/child.conf", std::ios::binary | std::ios::trunc) << child;
    const std::string fileName = folder() + "/main.conf";

    // What LIRC is given: no include line, no more than the text and the included files.
    const IncludeLimits limits;
    const ResolvedText resolved = resolveLircIncludes(lircLineEnds(text), fileName, limits);
    FUZZ_CHECK(resolved.text.size() <=
               text.size() + limits.totalBytes + limits.includeLines + limits.folderEntries);
    const BoundedText bounded = boundLircText(resolved.text);
    FUZZ_CHECK(bounded.text.size() <= resolved.text.size());
    LircLines lines(bounded.text);
    LircLine line;
    while (lines.next(line))
        FUZZ_CHECK(line.comment || !line.is("include"));

    const ImportResult result = readLircRemote(text, fileName);
    FUZZ_CHECK(result.codes.size() <= LircBounds{}.codes);
    for (const NamedSignal& code : result.codes) {
        const SignalBlock block = code.recordBlock();
        bool tail = false;
        for (std::size_t i = 1; i < block.size(); ++i) {
            tail = tail || block[i] == 0 || i > kRecordElements;
            FUZZ_CHECK(!tail || block[i] == 0);
        }
    }
    return 0;
}
