// What the graph window may do with the main window's data area: read its cells, and make
// one cell current.
#pragma once

#include "signal/SignalBlock.h"

namespace tavrel::ui {

class DataAreaLink {
public:
    virtual ~DataAreaLink() = default;
    virtual CellTexts dataCells() const = 0;
    virtual void selectDataCell(int row, int column) = 0;
};

} // namespace tavrel::ui
