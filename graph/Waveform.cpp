#include "graph/Waveform.h"

#include "signal/BlockText.h"

#include <algorithm>
#include <cstdio>

namespace tavrel {

namespace {

constexpr std::uint8_t kMarkLengthMask = 0x7E; // marks drop bit 0 as well as the flag
constexpr std::uint32_t kPixelsPerUnit = 10;   // one unit is 10 / scale pixels

std::uint32_t unitsOf(std::uint8_t element)
{
    return element & kMarkLengthMask;
}

} // namespace

std::uint32_t Waveform::elementWidth(std::uint8_t element) const
{
    const std::uint32_t scale = scale_ == 0 ? 1 : scale_;
    const std::uint32_t length = isMark(element) ? unitsOf(element) : element;
    return length * kPixelsPerUnit / scale;
}

std::string Waveform::showGraph(const CellTexts& cells, int width, int height)
{
    graphBytes_ = readBytes(cells);
    imageWidth_ = width > 0 ? width : 1;
    imageHeight_ = height;

    totalUnits_ = 0;
    for (std::uint32_t i = 1; i < kGraphEnd; ++i)
        totalUnits_ += unitsOf(graphBytes_[i]);

    const float frequency = 4608.0f / static_cast<float>(graphBytes_[0] + 1);
    const std::uint32_t millis = totalUnits_ * kUnitMicros / 1000;
    char caption[96];
    std::snprintf(caption, sizeof caption, "Ir Data: Frequency: %.1f kHz  Approx. Duration: %ums",
                  static_cast<double>(frequency), millis);

    fullScale_ = totalUnits_ * kPixelsPerUnit / static_cast<std::uint32_t>(imageWidth_) + 1;
    scale_ = fullScale_;
    startIndex_ = 1;
    return caption;
}

DrawSteps Waveform::drawGraph() const
{
    DrawSteps steps;
    steps.reserve(2 * kGraphEnd + 8);
    steps.push_back({DrawStep::Kind::FillRect, 0, 0, imageWidth_, imageHeight_, kWhite});
    steps.push_back({DrawStep::Kind::SetPen, 0, 0, 0, 0, kBlack, 1});
    steps.push_back({DrawStep::Kind::MoveTo, 0, kHighY});
    steps.push_back({DrawStep::Kind::LineTo, 0, kLowY});

    auto lineTo = [&steps](std::uint32_t x, int y) {
        steps.push_back({DrawStep::Kind::LineTo, static_cast<int>(x), y});
    };
    bool high = false;
    std::uint32_t x = 0;
    for (std::uint32_t i = startIndex_; i < kGraphEnd; ++i) {
        const std::uint8_t b = graphBytes_[i];
        const bool mark = isMark(b);
        if (mark != high) {
            lineTo(x, mark ? kHighY : kLowY);
            high = mark;
        }
        x += elementWidth(b);
        lineTo(x, mark ? kHighY : kLowY);
    }
    lineTo(x, kLowY);
    return steps;
}

DrawSteps Waveform::zoomIn()
{
    startIndex_ = selectedIndex_;
    scale_ = std::max<std::uint32_t>(scale_ / 2, 1); // a scale of 1 cannot zoom further
    return drawGraph();
}

DrawSteps Waveform::zoomOut()
{
    startIndex_ = selectedIndex_;
    scale_ = scale_ * 2; // 32-bit: doubling past 2^31 wraps to 0, drawn as 1 again
    if (scale_ == 0)
        scale_ = 1;
    return drawGraph();
}

DrawSteps Waveform::fullSize()
{
    scale_ = fullScale_;
    selectedIndex_ = 1;
    startIndex_ = 1;
    return drawGraph();
}

HitResult Waveform::hitTest(int x)
{
    std::uint64_t acc = 0;
    std::uint32_t i = startIndex_;
    for (; i < kGraphEnd; ++i) {
        acc += elementWidth(graphBytes_[i]);
        if (static_cast<std::int64_t>(x) <= static_cast<std::int64_t>(acc))
            break;
    }
    if (i > kGraphEnd)
        i = kGraphEnd;
    return locate(i);
}

HitResult Waveform::locate(std::uint32_t index)
{
    selectedIndex_ = std::min(index, kGraphEnd);
    return describe(selectedIndex_);
}

HitResult Waveform::describe(std::uint32_t index) const
{
    const std::uint32_t i = std::min(index, kGraphEnd);
    std::uint32_t units = 0;
    for (std::uint32_t k = 1; k < i; ++k)
        units += unitsOf(graphBytes_[k]);
    const std::uint32_t millis = units * kUnitMicros / 1000;

    HitResult hit;
    hit.index = i;
    hit.row = static_cast<int>(i / kGridSide);
    hit.column = static_cast<int>(i % kGridSide);
    char hint[64];
    std::snprintf(hint, sizeof hint, " # %u data: %x  time: %ums", i,
                  static_cast<unsigned>(graphBytes_[i]), millis);
    hit.hint = hint;
    return hit;
}

std::uint64_t Waveform::widthOf(std::uint32_t first, std::uint32_t last) const
{
    std::uint64_t pixels = 0;
    for (std::uint32_t i = first; i <= last && i < kGraphEnd; ++i)
        pixels += elementWidth(graphBytes_[i]);
    return pixels;
}

std::uint32_t Waveform::lastElement() const
{
    for (std::uint32_t i = kGraphEnd - 1; i >= 1; --i)
        if (graphBytes_[i] != 0)
            return i;
    return 0;
}

// The trace's last edge is drawn at its right end, so the end is in view only left of the
// image's right edge: the full-size scale always leaves it there.
std::uint32_t Waveform::endStart() const
{
    const std::uint32_t last = lastElement();
    std::uint32_t start = last;
    std::uint64_t pixels = 0;
    for (std::uint32_t i = last; i >= 1; --i) {
        pixels += elementWidth(graphBytes_[i]);
        if (pixels >= static_cast<std::uint64_t>(imageWidth_))
            break;
        start = i;
    }
    return std::max<std::uint32_t>(start, 1);
}

bool Waveform::canPan() const
{
    return startIndex_ >= 1 && (startIndex_ > 1 || startIndex_ < endStart());
}

DrawSteps Waveform::panLeft()
{
    if (startIndex_ > 1) {
        std::uint32_t start = startIndex_ - 1;
        while (start > 1 && elementWidth(graphBytes_[start]) == 0)
            --start;
        startIndex_ = start;
    }
    return drawGraph();
}

DrawSteps Waveform::panRight()
{
    // Elements 0 pixels wide at the start draw nothing: the picture starts at the first one
    // that shows, and the step passes it.
    const std::uint32_t end = endStart();
    auto shown = [this, end](std::uint32_t i) {
        while (i < end && elementWidth(graphBytes_[i]) == 0)
            ++i;
        return i;
    };
    if (startIndex_ >= 1 && startIndex_ < end)
        startIndex_ = shown(std::min(shown(startIndex_) + 1, end));
    return drawGraph();
}

DrawSteps Waveform::panHome()
{
    startIndex_ = 1;
    return drawGraph();
}

DrawSteps Waveform::panEnd()
{
    startIndex_ = endStart();
    return drawGraph();
}

DrawSteps Waveform::panToShow(std::uint32_t index)
{
    const std::uint32_t target = std::clamp<std::uint32_t>(index, 1, kGraphEnd - 1);
    if (target < startIndex_ || startIndex_ == 0) {
        startIndex_ = target;
    } else {
        std::uint64_t right = widthOf(startIndex_, target);
        while (startIndex_ < target && right >= static_cast<std::uint64_t>(imageWidth_)) {
            right -= elementWidth(graphBytes_[startIndex_]);
            ++startIndex_;
        }
    }
    return drawGraph();
}

std::optional<ElementSpan> Waveform::span(std::uint32_t index) const
{
    if (startIndex_ == 0 || index < startIndex_ || index >= kGraphEnd)
        return std::nullopt;
    const auto left = static_cast<std::uint32_t>(widthOf(startIndex_, index - 1));
    return ElementSpan{left, left + elementWidth(graphBytes_[index])};
}

} // namespace tavrel
