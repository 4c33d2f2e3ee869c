// The data area: the 16 by 16 grid whose cell texts are the code being worked on. It owns
// reading the cells, rewriting them, moving the current cell, and how much of a text from
// the user reaches the tokenizer.
#pragma once

#include "signal/SignalBlock.h"
#include "ui/StringGrid.h"

#include <QString>

#include <optional>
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

    // A byte's text as the data area shows it ("7f"), one text shared by every cell.
    static const QString& textOfByte(std::uint8_t byte);
    // The byte a cell's text shows when it is exactly that byte's text; none for any other.
    static std::optional<std::uint8_t> byteOfText(const QString& text);
};

// The 8-bit text handed to the tokenizer for a text the user typed or pasted.
std::string tokenizerText(const QString& text);

} // namespace tavrel::ui
