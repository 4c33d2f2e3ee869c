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
    selectedIndex_ = i;

    std::uint32_t units = 0;
    for (std::uint32_t k = 1; k < i && k < kBlockSize; ++k)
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

} // namespace tavrel
