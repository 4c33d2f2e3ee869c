// What the tests of the formats share: a file of tests/data read whole, the block that
// durations make in a library record (by the shared encoder, the expected side of a reader's
// test), the notes of an import as "line N: reason", and a library to export.
#pragma once

#include "Irsimsend.h"
#include "formats/NamedCode.h"
#include "signal/Durations.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tavrel::test {

inline std::string dataFile(const std::string& relative)
{
    std::ifstream in(std::string(TAVREL_TEST_DATA "/") + relative, std::ios::binary);
    EXPECT_TRUE(in.good()) << relative;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Durations (pulse first) at a carrier, as a library record holds them.
inline SignalBlock recordBlock(std::uint32_t hz, const std::vector<std::uint32_t>& durations)
{
    return encodeBlock(heldCarrier(hz).byte, pairsOf(durations), Destination::Record).block;
}

// The notes of an import into a library: the reader's, and what the records could not hold
// of its codes, by line, as the import's summary gives them.
inline ImportResult placedInLibrary(ImportResult result)
{
    for (const NamedSignal& code : result.codes)
        (void)placedRecord(code, result.notes);
    std::stable_sort(result.notes.begin(), result.notes.end(),
                     [](const ImportNote& a, const ImportNote& b) { return a.line < b.line; });
    return result;
}

inline std::vector<std::string> notesOf(const ImportResult& result)
{
    std::vector<std::string> notes;
    for (const ImportNote& note : result.notes)
        notes.push_back("line " + std::to_string(note.line) + ": " + note.reason);
    return notes;
}

// A library holding `blocks` from row 0 down, named `names`.
struct TestLibrary {
    std::unique_ptr<CodeLibrary> library = std::make_unique<CodeLibrary>();
    NameList names;
    // Its records that hold a code, as a writer takes them.
    std::vector<ExportCode> codes() const { return libraryCodes(*library, names); }
};

inline TestLibrary libraryOf(const std::vector<std::pair<std::string, SignalBlock>>& codes)
{
    TestLibrary out;
    for (std::size_t row = 0; row < codes.size(); ++row) {
        putBlock(*out.library, row, codes[row].second);
        out.names[row] = codes[row].first;
    }
    return out;
}

// A record's signal bytes (the name field cleared) as a block.
inline SignalBlock signalOf(const SignalBlock& block)
{
    SignalBlock out = block;
    std::fill(out.begin() + kNameOffset, out.end(), 0);
    return out;
}

} // namespace tavrel::test
