// The arithmetic of the graph window: what it reads from the data area, the caption figures,
// the scale that fits the trace, the drawing steps, zoom, and the hit test with its hint.
#pragma once

#include "graph/DrawStep.h"
#include "signal/SignalBlock.h"

#include <cstdint>
#include <string>

namespace tavrel {

inline constexpr int kImageWidth = 913;
inline constexpr int kImageHeight = 120;
inline constexpr int kHighY = 10;
inline constexpr int kLowY = 70;
inline constexpr std::uint32_t kGraphEnd = 200; // elements 1..199 are drawn and summed
inline constexpr std::uint32_t kWhite = 0xFFFFFF;
inline constexpr std::uint32_t kBlack = 0x000000;

struct HitResult {
    std::uint32_t index = 0; // element pressed, kGraphEnd past the trace
    int row = 0;             // data-area cell that holds it
    int column = 0;
    std::string hint;
};

// Lives as long as the graph window and keeps its values from one graph to the next.
class Waveform {
public:
    // Reads the cells, returns the caption text, fits the whole trace into `width` pixels
    // and draws it from element 1.
    std::string ShowGraph(const CellTexts& cells, int width = kImageWidth,
                          int height = kImageHeight);
    DrawSteps DrawGraph();

    DrawSteps zoomIn();
    DrawSteps zoomOut();
    DrawSteps fullSize();

    HitResult hitTest(int x);

    // Pixels one element byte takes at the current scale.
    std::uint32_t elementWidth(std::uint8_t element) const;

    SignalBlock GraphBytes{};
    std::uint32_t TotalUnits = 0;
    std::uint32_t Scale = 0;
    std::uint32_t FullScale = 0;
    std::uint32_t StartIndex = 0;
    std::uint32_t SelectedIndex = 1;

    int imageWidth = kImageWidth;
    int imageHeight = kImageHeight;
};

} // namespace tavrel
