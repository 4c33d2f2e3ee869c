// The arithmetic of the graph window: what it reads from the data area, the caption figures,
// the scale that fits the trace, the drawing steps, zoom, and the hit test with its hint.
#pragma once

#include "graph/DrawStep.h"
#include "signal/SignalBlock.h"

#include <cstdint>
#include <string>

namespace tavrel {

// The picture the trace is drawn on, in pixels; the window lays its image out at this size.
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
    // Reads the cells, computes the total length, fits the whole trace into `width` pixels
    // and restarts the view at element 1. Returns the caption text; draws nothing (drawGraph
    // yields the picture).
    std::string showGraph(const CellTexts& cells, int width = kImageWidth,
                          int height = kImageHeight);
    // The picture at the current scale (at least 1) from the current start element.
    DrawSteps drawGraph() const;

    // Each changes the view as its menu entry says and yields the new picture.
    DrawSteps zoomIn();
    DrawSteps zoomOut();
    DrawSteps fullSize();

    // The element under horizontal position `x`; it becomes the start of the next zoom.
    HitResult hitTest(int x);

    // Pixels one element byte takes at the current scale.
    std::uint32_t elementWidth(std::uint8_t element) const;

    const SignalBlock& graphBytes() const { return graphBytes_; }
    std::uint32_t totalUnits() const { return totalUnits_; }
    std::uint32_t scale() const { return scale_; }
    std::uint32_t fullScale() const { return fullScale_; }
    std::uint32_t startIndex() const { return startIndex_; }
    std::uint32_t selectedIndex() const { return selectedIndex_; }

private:
    SignalBlock graphBytes_{};
    std::uint32_t totalUnits_ = 0;
    std::uint32_t scale_ = 0; // one unit is 10 / scale pixels; 0 before the first graph
    std::uint32_t fullScale_ = 0;
    std::uint32_t startIndex_ = 0;
    std::uint32_t selectedIndex_ = 1;
    int imageWidth_ = kImageWidth;
    int imageHeight_ = kImageHeight;
};

} // namespace tavrel
