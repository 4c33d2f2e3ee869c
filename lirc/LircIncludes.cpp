#include "lirc/LircIncludes.h"

#include "library/FileError.h"
#include "library/ReadFile.h"
#include "lirc/LircLines.h"

#include <dirent.h>
#include <glob.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace tavrel {

namespace {

// glob(3) reads folders through these, so that the entries it may look through are bounded:
// a pattern such as "/*/*/*/*" would otherwise walk the whole file system.
thread_local std::size_t* folderEntriesLeft = nullptr;

void* openFolder(const char* path)
{
    return ::opendir(path);
}

dirent* readFolder(void* folder)
{
    if (*folderEntriesLeft == 0)
        return nullptr;
    --*folderEntriesLeft;
    return ::readdir(static_cast<DIR*>(folder));
}

void closeFolder(void* folder)
{
    ::closedir(static_cast<DIR*>(folder));
}

struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const FileId&, const FileId&) = default;
};

bool fileId(const std::string& path, FileId& id)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    id = {st.st_dev, st.st_ino};
    return true;
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

class Resolver {
public:
    explicit Resolver(const IncludeLimits& limits)
        : limits_(limits)
        , entriesLeft_(limits.folderEntries)
    {
    }

    ResolvedText run(std::string_view text, const std::string& fileName)
    {
        FileId top;
        if (fileId(fileName, top))
            seen_.push_back(top);
        std::vector<FileId> stack = seen_;
        ResolvedText out;
        expand(text, fileName, 0, stack, out.text);
        out.notes = std::move(notes_);
        return out;
    }

private:
    const IncludeLimits& limits_;
    std::size_t entriesLeft_;
    std::size_t bytes_ = 0;
    std::size_t includeLines_ = 0;
    bool tooManyLinesNoted_ = false;
    std::vector<FileId> seen_;
    std::vector<LircNote> notes_;

    // A note on an include line: by line number in the imported file, with the file's name in
    // an included one.
    void note(std::size_t depth, const std::string& fileName, std::size_t line,
              const std::string& reason)
    {
        if (depth == 0)
            notes_.push_back({line, reason});
        else
            notes_.push_back({0, fileName + " line " + std::to_string(line) + ": " + reason});
    }

    void expand(std::string_view text, const std::string& fileName, std::size_t depth,
                std::vector<FileId>& stack, std::string& out)
    {
        LircLines lines(text);
        LircLine line;
        while (lines.next(line)) {
            if (line.comment || !line.is("include")) {
                out += line.raw;
                continue;
            }
            // The line is not passed on: LIRC must never follow an include itself.
            if (++includeLines_ > limits_.includeLines) {
                if (!tooManyLinesNoted_)
                    note(depth, fileName, line.number,
                         "more than " + std::to_string(limits_.includeLines) +
                             " include lines; the rest are not read");
                tooManyLinesNoted_ = true;
                continue;
            }
            include(line.value, fileName, depth, line.number, stack, out);
        }
    }

    void include(std::string_view value, const std::string& fileName, std::size_t depth,
                 std::size_t lineNumber, std::vector<FileId>& stack, std::string& out)
    {
        const std::string shown = "include " + std::string(value);
        auto say = [&](const std::string& reason) {
            note(depth, fileName, lineNumber, shown + ": " + reason);
        };
        const bool quoted = value.size() >= 2 && ((value.front() == '"' && value.back() == '"') ||
                                                  (value.front() == '<' && value.back() == '>'));
        if (!quoted) {
            say("the file name must be in double quotes or <>; not read");
            return;
        }
        if (value.size() == 2) {
            say("no file name; not read");
            return;
        }
        if (depth >= limits_.depth) {
            say("includes nested more than " + std::to_string(limits_.depth) + " deep; not read");
            return;
        }
        std::string pattern(value.substr(1, value.size() - 2));
        if (pattern.front() != '/')
            pattern = folderOf(fileName) + "/" + pattern;

        glob_t found{};
        found.gl_opendir = openFolder;
        found.gl_readdir = readFolder;
        found.gl_closedir = closeFolder;
        found.gl_lstat = [](const char* path, struct stat* st) { return ::lstat(path, st); };
        found.gl_stat = [](const char* path, struct stat* st) { return ::stat(path, st); };
        folderEntriesLeft = &entriesLeft_;
        const int status = ::glob(pattern.c_str(), GLOB_ALTDIRFUNC, nullptr, &found);
        folderEntriesLeft = nullptr;
        std::vector<std::string> paths(found.gl_pathv, found.gl_pathv + found.gl_pathc);
        ::globfree(&found);
        if (entriesLeft_ == 0)
            say("the pattern looks through more than " + std::to_string(limits_.folderEntries) +
                " folder entries; not all are read");
        if (status != 0 && paths.empty()) {
            say(status == GLOB_NOMATCH ? "no such file" : "the pattern cannot be read");
            return;
        }
        for (const std::string& path : paths)
            includeFile(path, fileName, depth, lineNumber, stack, out);
    }

    void includeFile(const std::string& path, const std::string& fileName, std::size_t depth,
                     std::size_t lineNumber, std::vector<FileId>& stack, std::string& out)
    {
        auto say = [&](const std::string& reason) {
            note(depth, fileName, lineNumber, "include \"" + path + "\": " + reason);
        };
        FileId id;
        const bool known = fileId(path, id);
        if (known) {
            if (std::find(stack.begin(), stack.end(), id) != stack.end()) {
                say("includes itself (a loop); not read again");
                return;
            }
            if (std::find(seen_.begin(), seen_.end(), id) != seen_.end()) {
                say("already included; not read again");
                return;
            }
        }
        ReadFile file(path);
        if (!file.failure().empty()) {
            say(file.failure());
            return;
        }
        if (file.size() > limits_.totalBytes - std::min(bytes_, limits_.totalBytes)) {
            const std::size_t mib = limits_.totalBytes >> 20;
            say("the included files would pass " +
                ((mib << 20) == limits_.totalBytes
                     ? std::to_string(mib) + " MiB"
                     : std::to_string(limits_.totalBytes) + " bytes") +
                " in all; not read");
            return;
        }
        std::string text(file.size(), '\0');
        const ssize_t got = file.readUpTo(text.data(), text.size());
        if (got < 0) {
            say(systemReason(errno));
            return;
        }
        text.resize(static_cast<std::size_t>(got));
        bytes_ += text.size();
        if (known) {
            seen_.push_back(id);
            stack.push_back(id);
        }
        const std::string child = lircLineEnds(text);
        expand(child, path, depth + 1, stack, out);
        if (known)
            stack.pop_back();
        // The including file's next line starts a line of its own.
        if (!out.empty() && out.back() != '\n')
            out += '\n';
    }
};

} // namespace

std::string lircLineEnds(std::string_view text)
{
    if (text.starts_with("\xEF\xBB\xBF")) // a UTF-8 byte order mark, which some editors write
        text.remove_prefix(3);
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i)
        if (out[i] == '\r' && (i + 1 == out.size() || out[i + 1] != '\n'))
            out[i] = '\n';
    return out;
}

ResolvedText resolveLircIncludes(std::string_view text, const std::string& fileName,
                                 const IncludeLimits& limits)
{
    return Resolver(limits).run(text, fileName);
}

} // namespace tavrel
