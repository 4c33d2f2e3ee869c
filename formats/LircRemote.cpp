// The only place that talks to LIRC's library.
#include "formats/LircRemote.h"

#include "formats/TextLines.h"
#include "signal/Durations.h"
#include "signal/Windows1252.h"

#include <lirc/config_file.h>
#include <lirc/ir_remote.h>
#include <lirc/lirc_log.h>
#include <lirc/transmit.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace tavrel {

namespace {

constexpr std::uint32_t kDefaultCarrierHz = 38000;
constexpr std::uint32_t kDefaultGapMicros = 40000;

struct RemotesDeleter {
    void operator()(ir_remote* remotes) const { free_config(remotes); }
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// LIRC reports parse errors through its log, to standard error unless told otherwise; the
// importer reports in its own words instead.
void quietLircLog()
{
    static const bool quiet = [] {
        loglevel = LIRC_ERROR;
        lirc_log_set_file("/dev/null");
        lirc_log_open("tavrel", 0, LIRC_ERROR);
        return true;
    }();
    (void)quiet;
}

std::vector<BurstPair> renderedPairs(const lirc_t* data, int length, std::uint32_t gap)
{
    std::vector<BurstPair> pairs;
    for (int i = 0; i < length; i += 2) {
        BurstPair pair;
        pair.onMicros = static_cast<std::uint32_t>(data[i] & PULSE_MASK);
        if (i + 1 < length)
            pair.offMicros = static_cast<std::uint32_t>(data[i + 1] & PULSE_MASK);
        pairs.push_back(pair);
    }
    if (pairs.empty())
        pairs.push_back({});
    pairs.back().offMicros += gap; // the space before the next code
    return pairs;
}

} // namespace

bool looksLikeLircRemote(std::string_view text)
{
    while (!text.empty()) {
        const std::string_view line = trimmed(takeLine(text));
        const auto gap = line.find_first_of(" \t");
        if (gap != std::string_view::npos && equalsIgnoringCase(line.substr(0, gap), "begin") &&
            equalsIgnoringCase(line.substr(line.find_first_not_of(" \t", gap)), "remote"))
            return true;
    }
    return false;
}

ImportResult readLircRemote(std::string_view text, const std::string& fileName)
{
    quietLircLog();
    // LIRC's parser reads a stream; the text in memory serves as one.
    std::string copy(text);
    std::unique_ptr<std::FILE, FileCloser> file(
        fmemopen(copy.empty() ? nullptr : copy.data(), std::max<std::size_t>(copy.size(), 1), "r"));
    if (!file)
        return ImportResult::failed("could not read the file");
    ir_remote* parsed = read_config(file.get(), fileName.c_str());
    // Some of LIRC's errors come back as (void*)-1 rather than a null pointer.
    if (parsed == nullptr || reinterpret_cast<std::intptr_t>(parsed) == -1)
        return ImportResult::failed("LIRC could not read this file as a remote");
    const std::unique_ptr<ir_remote, RemotesDeleter> remotes(parsed);
    ImportResult result;
    for (ir_remote* remote = remotes.get(); remote != nullptr; remote = remote->next) {
        const std::uint32_t hz = remote->freq != 0 ? remote->freq : kDefaultCarrierHz;
        for (ir_ncode* code = remote->codes; code != nullptr && code->name != nullptr; ++code) {
            const std::string name = recordNameOf(ansiFromUtf8(code->name));
            send_buffer_init();
            if (send_buffer_put(remote, code) == 0) {
                result.notes.push_back({0, name + ": LIRC could not render this code"});
                continue;
            }
            const auto gap =
                static_cast<std::uint32_t>(std::max<lirc_t>(remote->min_remaining_gap, 0));
            const auto pairs = renderedPairs(send_buffer_data(), send_buffer_length(), gap);
            const EncodedBlock encoded = encodeBlock(carrierByteForHz(hz), pairs);
            if (encoded.cut())
                result.notes.push_back({0, name + ": " + encoded.cutNote()});
            result.codes.push_back({name, encoded.block});
        }
    }
    return result;
}

namespace {

// One code of a raw-codes remote: pulses and spaces LIRC can send (zero-length runs dropped,
// alike ones merged, starting with a pulse); its last space goes to the remote's gap.
std::string rawCode(const LibraryRecord& record, const std::string& name, std::uint32_t& gap)
{
    std::vector<Stretch> runs;
    for (const Stretch& run : blockRuns(std::span(record).first(kNameOffset))) {
        if (run.micros == 0 || (runs.empty() && !run.mark))
            continue;
        if (!runs.empty() && runs.back().mark == run.mark)
            runs.back().micros += run.micros;
        else
            runs.push_back(run);
    }
    if (!runs.empty() && !runs.back().mark) {
        gap = std::max(gap, runs.back().micros);
        runs.pop_back();
    }
    if (runs.empty())
        runs.push_back({true, 1}); // LIRC needs at least one pulse
    std::string text = "    name " + name + "\n";
    for (std::size_t i = 0; i < runs.size(); ++i) {
        text += i % 6 == 0 ? "        " : " ";
        text += std::to_string(runs[i].micros);
        if (i % 6 == 5 || i + 1 == runs.size())
            text += '\n';
    }
    return text;
}

} // namespace

std::string writeLircRemote(const CodeLibrary& library, const NameList& names,
                            const std::string& remoteName)
{
    // A remote has one carrier: records of each carrier byte make a remote of their own.
    std::vector<std::uint8_t> carriers;
    for (const LibraryRecord& record : library.records)
        if (holdsCode(record) &&
            std::find(carriers.begin(), carriers.end(), record[0]) == carriers.end())
            carriers.push_back(record[0]);

    std::string text = "# Written by Tavrel: raw codes, durations in microseconds.\n";
    for (const std::uint8_t carrier : carriers) {
        const std::uint32_t hz = carrierHzOfByte(carrier);
        std::uint32_t gap = 0;
        std::string codes;
        for (std::size_t row = 0; row < kRecordCount; ++row) {
            const LibraryRecord& record = library.records[row];
            if (holdsCode(record) && record[0] == carrier)
                codes += rawCode(record, utf8FromAnsi(exportName(names[row], row, true)), gap);
        }
        std::string name = exportName(remoteName, 0, true);
        if (carriers.size() > 1)
            name += "_" + std::to_string(hz) + "Hz";
        text += "\nbegin remote\n  name  " + name + "\n";
        text += "  flags RAW_CODES\n  eps            30\n  aeps          100\n";
        text += "  frequency    " + std::to_string(hz) + "\n";
        text += "  gap          " + std::to_string(gap != 0 ? gap : kDefaultGapMicros) + "\n";
        text += "  begin raw_codes\n" + codes + "  end raw_codes\nend remote\n";
    }
    return text;
}

} // namespace tavrel
