// Clipboard text into the data area and back out: pasted cells are bare hex words, reading
// them gives their low bytes, record reading clamps, and copy then paste keeps every byte.
#include "FuzzCheck.h"
#include "signal/BlockText.h"
#include "signal/ProntoConverter.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

bool isBareHex(const std::string& cell)
{
    if (cell.empty() || cell.size() > 4 || (cell.size() > 1 && cell[0] == '0'))
        return false;
    for (char c : cell)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tavrel;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // As clipboard text.
    const CellTexts pasted = cellsFromClipboardText(text);
    const WordArray words = parseWords(text);
    const SignalBlock bytes = readBytes(pasted);
    for (std::size_t k = 0; k < kCellCount; ++k) {
        FUZZ_CHECK(isBareHex(pasted[k]));
        FUZZ_CHECK(bytes[k] == (words[k] & 0xFF));
    }
    const SignalBlock stored = readRecordBytes(pasted);
    FUZZ_CHECK(stored[0] >= 8 && stored[0] <= 250);
    for (std::uint8_t b : stored)
        FUZZ_CHECK(b != 0xFF && b != 0x7F);

    // As hand-typed cells: the input cut into 256 texts of any length and content.
    CellTexts typed;
    for (std::size_t i = 0; i < size; ++i)
        typed[i % kCellCount] += static_cast<char>(data[i]);
    const SignalBlock read = readBytes(typed);
    const std::string copied = toClipboardText(typed);
    std::size_t length = 0;
    for (const std::string& cell : typed)
        length += cell.size() + 1;
    FUZZ_CHECK(copied.size() == length);

    // What showBlock writes survives a trip through the clipboard.
    const CellTexts shown = showBlock(read);
    FUZZ_CHECK(readBytes(cellsFromClipboardText(toClipboardText(shown))) == read);
    return 0;
}
