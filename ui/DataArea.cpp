#include "ui/DataArea.h"

#include "ui/Ansi.h"
#include "ui/Layout.h"

#include <QHeaderView>

namespace tavrel::ui {

namespace {

constexpr int kSide = static_cast<int>(kGridSide);

} // namespace

DataArea::DataArea(QWidget* parent)
    : StringGrid(new TextGridModel(kSide, kSide, true), parent)
{
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(layout::kDataRowHeight);
    horizontalHeader()->setDefaultSectionSize(layout::kDataColumnWidth);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
}

CellTexts DataArea::cells() const
{
    CellTexts cells;
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c)
            cells[cellIndex(static_cast<std::size_t>(c), static_cast<std::size_t>(r))] =
                toAnsi(texts()->text(r, c));
    return cells;
}

void DataArea::showCells(const CellTexts& cells)
{
    texts()->setAll(fromAnsiAll(cells));
}

void DataArea::showBytes(std::span<const std::uint8_t, kBlockSize> bytes)
{
    std::vector<QString> shown;
    shown.reserve(kBlockSize);
    for (const std::uint8_t byte : bytes)
        shown.push_back(textOfByte(byte));
    texts()->setAll(shown);
}

const QString& DataArea::textOfByte(std::uint8_t byte)
{
    static const std::vector<QString> table = [] {
        const CellTexts all = [] {
            SignalBlock counting{};
            for (std::size_t i = 0; i < kBlockSize; ++i)
                counting[i] = static_cast<std::uint8_t>(i);
            return showBlock(counting);
        }();
        return fromAnsiAll(all);
    }();
    return table[byte];
}

std::optional<std::uint8_t> DataArea::byteOfText(const QString& text)
{
    if (text.size() != 2)
        return std::nullopt;
    auto digit = [](QChar c) -> int {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            return u - u'0';
        if (u >= u'a' && u <= u'f')
            return u - u'a' + 10;
        return -1;
    };
    const int high = digit(text[0]);
    const int low = digit(text[1]);
    if (high < 0 || low < 0)
        return std::nullopt;
    const auto byte = static_cast<std::uint8_t>(high << 4 | low);
    if (text != textOfByte(byte)) // the data area's own spelling, whatever showBlock makes
        return std::nullopt;
    return byte;
}

void DataArea::selectCell(int row, int column)
{
    setCurrentCell(row, column);
}

std::string tokenizerText(const QString& text)
{
    // The whole text: the tokenizer itself stops at its 1000th word.
    return toAnsi(text);
}

} // namespace tavrel::ui
