// The drawing steps of the waveform: what a canvas must do, as plain data, so the picture
// can be tested without painting and a window only replays them.
#pragma once

#include <cstdint>
#include <vector>

namespace tavrel {

struct DrawStep {
    enum class Kind {
        FillRect, // fill (x, y)..(x2, y2), right and bottom edges excluded, with color
        SetPen,   // pen of color and width, plain copy mode
        MoveTo,   // pen to (x, y)
        LineTo,   // line from the pen to (x, y), the end point itself left out; pen moves there
    };
    Kind kind;
    int x = 0;
    int y = 0;
    int x2 = 0;
    int y2 = 0;
    std::uint32_t color = 0; // 0xRRGGBB
    int width = 1;

    friend bool operator==(const DrawStep&, const DrawStep&) = default;
};

using DrawSteps = std::vector<DrawStep>;

} // namespace tavrel
