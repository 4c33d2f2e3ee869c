// How much of the public code collections Tavrel reads: every row of IRDB's CSV files
// (probonopd/irdb) and every parsed entry of Flipper-IRDB's .ir files, each put through
// Tavrel's own reader (readIrdb, readFlipper) one at a time, with the reasons for the rest.
//
//   tavrel_measure_collections [--irdb GIT_DIR] [--flipper GIT_DIR] [--top N]
//
// prints, for each, the share read and rendered and the N commonest reasons for the rest,
// each reason led by the row's or entry's protocol and its numbers written N.
//
// Each GIT_DIR is a bare clone; its HEAD's files are read with `git ls-tree -r HEAD` and
// `git cat-file --batch`, nothing is written. Not part of the tests or CI: run it by hand
// (tools/measure-collections.sh builds and runs it) when the table or a reader changes.
#include "formats/Flipper.h"
#include "formats/Irdb.h"
#include "protocols/Decode.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using namespace tavrel;

struct Blob {
    std::string path;
    std::string text;
};

std::string run(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[1 << 16];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, got);
    pclose(pipe);
    return out;
}

std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (const char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The HEAD commit and the files of HEAD whose paths end in `suffix`, with their text.
std::vector<Blob> filesOf(const std::string& gitDir, std::string_view suffix, std::string& commit)
{
    const std::string git = "git --git-dir=" + quoted(gitDir) + " ";
    commit = run(git + "rev-parse HEAD");
    while (!commit.empty() && (commit.back() == '\n' || commit.back() == '\r'))
        commit.pop_back();
    const std::string tree = run(git + "ls-tree -r HEAD");
    std::string wanted;
    std::vector<std::string> paths;
    for (std::size_t at = 0; at < tree.size();) {
        std::size_t end = tree.find('\n', at);
        if (end == std::string::npos)
            end = tree.size();
        const std::string_view line(tree.data() + at, end - at);
        at = end + 1;
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos || line.find(" blob ") == std::string_view::npos)
            continue;
        const std::string path(line.substr(tab + 1));
        if (path.size() < suffix.size() ||
            path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        // "<mode> blob <object>\t<path>"
        const std::size_t sha = line.find(" blob ") + 6;
        wanted += std::string(line.substr(sha, tab - sha)) + "\n";
        paths.push_back(path);
    }
    char list[] = "/tmp/tavrel-measure-XXXXXX";
    const int fd = mkstemp(list);
    if (fd < 0)
        return {};
    FILE* file = fdopen(fd, "w");
    std::fwrite(wanted.data(), 1, wanted.size(), file);
    std::fclose(file);
    const std::string batch = run(git + "cat-file --batch < " + list);
    unlink(list);
    std::vector<Blob> blobs;
    std::size_t at = 0;
    for (const std::string& path : paths) {
        const std::size_t end = batch.find('\n', at);
        if (end == std::string::npos)
            break;
        const std::string header = batch.substr(at, end - at);
        const std::size_t space = header.rfind(' ');
        const std::size_t size = std::strtoull(header.c_str() + space + 1, nullptr, 10);
        blobs.push_back({path, batch.substr(end + 1, size)});
        at = end + 1 + size + 1;
    }
    return blobs;
}

std::vector<std::string_view> linesOf(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos)
            end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// A reason with its numbers as N, so that one cause is counted once ("F=N out of range N-N"):
// a word that begins with a digit (300, 0x1F, 48-NEC's 48) or is hex digits with a digit among
// them (a Flipper byte, "A5"); names such as RC5 or NEC1 stay.
std::string general(std::string_view reason)
{
    std::string out;
    const auto alnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    for (std::size_t i = 0; i < reason.size();) {
        if (!alnum(reason[i])) {
            out += reason[i++];
            continue;
        }
        std::size_t end = i;
        while (end < reason.size() && alnum(reason[end]))
            ++end;
        const std::string_view word = reason.substr(i, end - i);
        const bool digitFirst = std::isdigit(static_cast<unsigned char>(word[0])) != 0;
        const bool hexWithDigit =
            std::all_of(word.begin(), word.end(),
                        [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }) &&
            std::any_of(word.begin(), word.end(),
                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
        out += digitFirst || hexWithDigit ? std::string("N") : std::string(word);
        i = end;
    }
    return out;
}

struct Tally {
    std::size_t total = 0;
    std::size_t read = 0;
    std::map<std::string, std::size_t> reasons;

    void miss(const std::string& reason) { ++reasons[reason]; }

    void print(const char* what, const std::string& commit, std::size_t files,
               std::size_t top) const
    {
        std::printf("%s at %s: %zu files, %zu %s, %zu read and rendered (%.2f %%)\n", what,
                    commit.c_str(), files, total, what[0] == 'I' ? "rows" : "parsed entries", read,
                    total == 0 ? 0.0
                               : 100.0 * static_cast<double>(read) / static_cast<double>(total));
        std::vector<std::pair<std::size_t, std::string>> sorted;
        for (const auto& [reason, count] : reasons)
            sorted.emplace_back(count, reason);
        std::sort(sorted.begin(), sorted.end(),
                  [](const auto& a, const auto& b) { return a.first > b.first; });
        for (std::size_t i = 0; i < sorted.size() && i < top; ++i)
            std::printf("  %7zu  %s\n", sorted[i].first, sorted[i].second.c_str());
        if (sorted.size() > top)
            std::printf("  and %zu more reasons\n", sorted.size() - top);
    }
};

// The fields of an IRDB row, split at commas (IRDB's rows quote nothing but some names).
std::vector<std::string> fieldsOf(std::string_view row)
{
    std::vector<std::string> fields;
    std::size_t at = 0;
    for (;;) {
        const std::size_t comma = row.find(',', at);
        fields.emplace_back(trimmed(row.substr(at, comma - at)));
        if (comma == std::string_view::npos)
            return fields;
        at = comma + 1;
    }
}

void measureIrdb(const std::string& gitDir, std::size_t top)
{
    std::string commit;
    const std::vector<Blob> files = filesOf(gitDir, ".csv", commit);
    Tally tally;
    std::size_t irdbFiles = 0;
    for (const Blob& file : files) {
        if (file.path.rfind("codes/", 0) != 0)
            continue;
        ++irdbFiles;
        const auto lines = linesOf(file.text);
        if (lines.empty())
            continue;
        const std::string header = std::string(lines[0]) + "\n";
        const bool readable = looksLikeIrdb(file.text);
        for (std::size_t i = 1; i < lines.size(); ++i) {
            if (trimmed(lines[i]).empty())
                continue;
            ++tally.total;
            const std::vector<std::string> fields = fieldsOf(lines[i]);
            const std::string protocol = fields.size() > 1 ? fields[1] : std::string();
            if (!readable) {
                tally.miss("the file's first line is not IRDB's header");
                continue;
            }
            const ImportResult result = readIrdb(header + std::string(lines[i]) + "\n", file.path);
            if (result.codeCount == 1) {
                ++tally.read;
                continue;
            }
            std::string reason = result.notes.empty()
                                     ? result.fileError.value_or("no code and no note")
                                     : result.notes.front().reason;
            const std::string label = fields.empty() ? std::string() : fields[0] + ": ";
            if (!label.empty() && reason.rfind(label, 0) == 0)
                reason.erase(0, label.size());
            tally.miss(protocol + ": " + general(reason));
        }
    }
    tally.print("IRDB", commit, irdbFiles, top);
}

void measureFlipper(const std::string& gitDir, std::size_t top)
{
    std::string commit;
    const std::vector<Blob> files = filesOf(gitDir, ".ir", commit);
    Tally tally;
    // Raw entries (captures): read, and named as a protocol by the decoder.
    std::size_t rawEntries = 0;
    std::size_t rawRead = 0;
    std::size_t rawNamed = 0;
    std::map<std::string, std::size_t> rawNames;
    const std::string header = "Filetype: IR signals file\nVersion: 1\n";
    for (const Blob& file : files) {
        const ImportResult whole = readFlipper(file.text, file.path);
        const bool fileError =
            whole.fileError.has_value() && whole.codeCount == 0 && !looksLikeFlipper(file.text);
        // The entries, each from its "name:" line on.
        std::vector<std::vector<std::string_view>> entries;
        for (const std::string_view raw : linesOf(file.text)) {
            const std::string_view line = trimmed(raw);
            if (line.rfind("name:", 0) == 0)
                entries.emplace_back();
            if (!entries.empty() && !line.empty() && line.front() != '#')
                entries.back().push_back(line);
        }
        for (const auto& entry : entries) {
            std::string protocol;
            bool parsed = false;
            bool isRaw = false;
            std::string text = header;
            for (const std::string_view line : entry) {
                text += std::string(line) + "\n";
                if (line.rfind("type:", 0) == 0) {
                    parsed = trimmed(line.substr(5)) == "parsed";
                    isRaw = trimmed(line.substr(5)) == "raw";
                }
                if (line.rfind("protocol:", 0) == 0)
                    protocol = std::string(trimmed(line.substr(9)));
            }
            if (isRaw && !fileError) {
                ++rawEntries;
                const ImportResult result = readFlipper(text, file.path);
                if (result.codes.size() != 1)
                    continue;
                ++rawRead;
                // Named as `decode` names it: one code, or codes one after another.
                const CaptureDecodes read = decodeSignalInFull(result.codes[0].signal, false);
                const std::vector<Decode>& decodes =
                    read.decodes.empty() ? read.parts : read.decodes;
                if (!decodes.empty()) {
                    ++rawNamed;
                    ++rawNames[decodes[0].protocol];
                }
            }
            if (!parsed)
                continue;
            ++tally.total;
            if (fileError) {
                tally.miss(protocol + ": the file is not one Tavrel reads (" +
                           whole.fileError.value_or("") + ")");
                continue;
            }
            const ImportResult result = readFlipper(text, file.path);
            if (result.codeCount == 1) {
                ++tally.read;
                continue;
            }
            std::string reason = result.notes.empty()
                                     ? result.fileError.value_or("no code and no note")
                                     : result.notes.front().reason;
            const std::size_t colon = reason.find(": ");
            if (colon != std::string::npos)
                reason.erase(0, colon + 2); // the entry's name
            if (reason.ends_with("; left out"))
                reason.resize(reason.size() - 10);
            tally.miss(protocol + ": " + general(reason));
        }
    }
    tally.print("Flipper-IRDB", commit, files.size(), top);
    std::printf(
        "Flipper-IRDB raw entries: %zu, %zu read, %zu named as a protocol (%.2f %% of "
        "those read)\n",
        rawEntries, rawRead, rawNamed,
        rawRead == 0 ? 0.0 : 100.0 * static_cast<double>(rawNamed) / static_cast<double>(rawRead));
    std::vector<std::pair<std::size_t, std::string>> names;
    for (const auto& [name, count] : rawNames)
        names.emplace_back(count, name);
    std::sort(names.rbegin(), names.rend());
    for (std::size_t i = 0; i < names.size() && i < top; ++i)
        std::printf("  %7zu  %s\n", names[i].first, names[i].second.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    std::string irdb;
    std::string flipper;
    std::size_t top = 15;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--irdb")
            irdb = argv[i + 1];
        else if (option == "--flipper")
            flipper = argv[i + 1];
        else if (option == "--top")
            top = std::strtoul(argv[i + 1], nullptr, 10);
        else {
            std::fprintf(stderr, "usage: %s [--irdb GIT_DIR] [--flipper GIT_DIR] [--top N]\n",
                         argv[0]);
            return 2;
        }
    }
    if (irdb.empty() && flipper.empty()) {
        std::fprintf(stderr, "usage: %s [--irdb GIT_DIR] [--flipper GIT_DIR] [--top N]\n", argv[0]);
        return 2;
    }
    if (!irdb.empty())
        measureIrdb(irdb, top);
    if (!flipper.empty())
        measureFlipper(flipper, top);
    return 0;
}
