// Where every control of the two windows sits, in pixels at 96 dpi; Qt scales them for the
// screen. Rectangles are left, top, width, height within the window's client area.
#pragma once

#include <QRect>

namespace tavrel::ui::layout {

// Main window.
inline constexpr int kMainWidth = 736; // outer size, frame included
inline constexpr int kMainHeight = 717;
inline constexpr QRect kPanel1{24, 8, 337, 17};
inline constexpr QRect kPanel2{360, 8, 337, 17};
inline constexpr QRect kStringGrid2{24, 32, 337, 249};
inline constexpr QRect kStringGrid3{360, 32, 337, 249};
inline constexpr QRect kPanel3{24, 296, 673, 17};
inline constexpr QRect kStringGrid1{24, 320, 673, 209};
inline constexpr QRect kPanel4{24, 552, 673, 17};
inline constexpr QRect kMemo1{24, 576, 601, 89};
inline constexpr QRect kButton1{640, 576, 57, 89};
inline constexpr int kLabelColumnWidth = 64;
inline constexpr int kNameColumnWidth = 281;
inline constexpr int kLibraryRowHeight = 24;
inline constexpr int kShortEditRow = 9; // one row of the edit grid is drawn lower
inline constexpr int kShortEditRowHeight = 22;
inline constexpr int kDataColumnWidth = 39;
inline constexpr int kDataRowHeight = 24;

// Graph window.
inline constexpr int kGraphWidth = 990;
inline constexpr int kGraphHeight = 228;
inline constexpr QRect kGraphPanel1{16, 16, 945, 137};
inline constexpr QRect kImage1{16, 9, 913, 120}; // inside the panel

// Fonts: the designed faces, then what stands in for them where they are missing.
inline constexpr int kFormFontPixels = 11;
inline constexpr int kMemoFontPixels = 13;

} // namespace tavrel::ui::layout
