// The data area: the 16 by 16 grid whose cell texts are the code being worked on. It owns
// reading the cells, rewriting them, moving the current cell, and how much of a text from
// the user reaches the tokenizer.
#pragma once

#include "signal/SignalBlock.h"
#include "ui/StringGrid.h"

#include <QString>

#include <span>
#include <string>

namespace tavrel::ui {

class DataArea : public StringGrid {
    Q_OBJECT
public:
    explicit DataArea(QWidget* parent);

    // The 256 cell texts in 8-bit form, row by row.
    CellTexts cells() const;
    void showCells(const CellTexts& cells);
    // All 256 bytes as "%02x" texts.
    void showBytes(std::span<const std::uint8_t, kBlockSize> bytes);
    // Makes one cell current, as a press on the graph does: row first, then column.
    void selectCell(int row, int column);
};

// The 8-bit text handed to the tokenizer for a text the user typed or pasted.
std::string tokenizerText(const QString& text);

} // namespace tavrel::ui
