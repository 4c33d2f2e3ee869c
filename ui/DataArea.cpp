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
    showCells(showBlock(bytes));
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
