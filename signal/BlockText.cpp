#include "signal/BlockText.h"

#include "signal/ProntoConverter.h"

#include <cstdio>

namespace tavrel {

namespace {

constexpr std::uint8_t kMinCarrierByte = 8;
constexpr std::uint8_t kMaxCarrierByte = 250;

} // namespace

std::string toClipboardText(const CellTexts& cells)
{
    std::size_t length = 0;
    for (const std::string& cell : cells)
        length += cell.size() + 1;
    std::string text;
    text.reserve(length);
    for (const std::string& cell : cells) {
        text += cell;
        text += ' ';
    }
    return text;
}

CellTexts cellsFromClipboardText(std::string_view text)
{
    const WordArray words = parseWords(text);
    CellTexts cells;
    for (std::size_t k = 0; k < cells.size(); ++k) {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "%x", static_cast<unsigned>(words[k]));
        cells[k] = buffer;
    }
    return cells;
}

SignalBlock readBytes(const CellTexts& cells)
{
    SignalBlock bytes{};
    for (std::size_t k = 0; k < cells.size(); ++k)
        bytes[k] = static_cast<std::uint8_t>(parseHexWord(cells[k]) & 0xFFu);
    return bytes;
}

SignalBlock readRecordBytes(const CellTexts& cells)
{
    SignalBlock bytes = readBytes(cells);
    for (std::uint8_t& b : bytes) {
        if (b == 0xFF)
            b = 0xFE;
        if (b == 0x7F)
            b = 0x7E;
    }
    if (bytes[0] < kMinCarrierByte)
        bytes[0] = kMinCarrierByte;
    if (bytes[0] > kMaxCarrierByte)
        bytes[0] = kMaxCarrierByte;
    return bytes;
}

} // namespace tavrel
