// Where every control of the two windows sits, in pixels at 96 dpi; Qt scales them for the
// screen. Rectangles are left, top, width, height within the window's client area. The window
// benchmark builds its bare floor windows from the same numbers.
#pragma once

#include "graph/Waveform.h"

#include <QRect>

namespace tavrel::ui::layout {

// Main window.
inline constexpr int kMainWidth = 736; // outer size, frame included
inline constexpr int kMainHeight = 717;
inline constexpr QRect kMasterCaptionRect{24, 8, 337, 17};
inline constexpr QRect kEditCaptionRect{360, 8, 337, 17};
inline constexpr QRect kMasterGridRect{24, 32, 337, 249};
inline constexpr QRect kEditGridRect{360, 32, 337, 249};
inline constexpr QRect kDataCaptionRect{24, 296, 673, 17};
inline constexpr QRect kDataAreaRect{24, 320, 673, 209};
inline constexpr QRect kProntoCaptionRect{24, 552, 673, 17};
inline constexpr QRect kProntoBoxRect{24, 576, 601, 89};
inline constexpr QRect kConvertButtonRect{640, 576, 57, 89};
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
inline constexpr QRect kGraphPanelRect{16, 16, 945, 137};
inline constexpr QRect kGraphImageRect{16, 9, kImageWidth, kImageHeight}; // inside the panel
inline constexpr QRect kDecodeLineRect{16, 160, 945, 17};                 // under the panel

// Fonts: the faces Tavrel prefers, at these pixel sizes; TavrelApplication lists the
// faces that stand in for them where they are missing.
inline constexpr int kFormFontPixels = 11;
inline constexpr int kProntoFontPixels = 13;

} // namespace tavrel::ui::layout
