// The arithmetic of the graph window: what it reads from the data area, the caption figures,
// the scale that fits the trace, the drawing steps, zoom, and the hit test with its hint.
#pragma once

#include "graph/DrawStep.h"
#include "signal/SignalBlock.h"

#include <cstdint>
#include <optional>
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

// Where an element lies in the current view, in pixels from the image's left edge; it covers
// left up to but not including right (a width of 0 is a point).
struct ElementSpan {
    std::uint32_t left = 0;
    std::uint32_t right = 0;

    friend bool operator==(const ElementSpan&, const ElementSpan&) = default;
};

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
    // Element `index` (1..kGraphEnd) located as a press on it would: it becomes the start of
    // the next zoom.
    HitResult locate(std::uint32_t index);
    // What locating element `index` reports, its cell and hint, without selecting it.
    HitResult describe(std::uint32_t index) const;

    // Panning moves the start element, so every view is the picture drawGraph yields from
    // some start at the current scale, and presses and zooms follow it unchanged. Each yields
    // the new picture.
    //
    // One element earlier or later, passing over elements no wider than 0 pixels at this
    // scale, so each step moves the picture; later only while the trace's end is not in view.
    DrawSteps panLeft();
    DrawSteps panRight();
    // Element 1 at the left edge; the end of the trace in view with as much before it as fits.
    DrawSteps panHome();
    DrawSteps panEnd();
    // Moves the start as little as needed to show element `index` whole (from the left edge
    // when it is wider than the image).
    DrawSteps panToShow(std::uint32_t index);
    // Something lies outside the view, before it or past its right edge.
    bool canPan() const;

    // The code's last element: the last non-zero element byte among 1..199 (0 when none);
    // the zero bytes after it are no code.
    std::uint32_t lastElement() const;
    // Where element `index` lies in the view; none before the start element or past 199.
    std::optional<ElementSpan> span(std::uint32_t index) const;

    // Pixels one element byte takes at the current scale.
    std::uint32_t elementWidth(std::uint8_t element) const;

    const SignalBlock& graphBytes() const { return graphBytes_; }
    std::uint32_t totalUnits() const { return totalUnits_; }
    std::uint32_t scale() const { return scale_; }
    std::uint32_t fullScale() const { return fullScale_; }
    std::uint32_t startIndex() const { return startIndex_; }
    std::uint32_t selectedIndex() const { return selectedIndex_; }

private:
    // Pixels from element `first` up to and including `last` at the current scale.
    std::uint64_t widthOf(std::uint32_t first, std::uint32_t last) const;
    // The start that shows the trace's end with as much before it as fits.
    std::uint32_t endStart() const;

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
