// Any 256 bytes in the data area and any sequence of presses and zooms: presses land on an
// element between the first drawn and 200 and on a cell of the grid, the trace stays on its
// two levels and moves only rightwards, and Full Size always gives the first picture back.
#include "FuzzCheck.h"
#include "graph/Waveform.h"

#include <cstddef>
#include <cstdint>

namespace {

void checkTrace(const tavrel::DrawSteps& steps)
{
    using tavrel::DrawStep;
    FUZZ_CHECK(steps.size() >= 4 && steps[0].kind == DrawStep::Kind::FillRect);
    int x = 0;
    for (std::size_t i = 3; i < steps.size(); ++i) {
        FUZZ_CHECK(steps[i].kind == DrawStep::Kind::LineTo);
        FUZZ_CHECK(steps[i].y == tavrel::kHighY || steps[i].y == tavrel::kLowY);
        FUZZ_CHECK(steps[i].x >= x);
        x = steps[i].x;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tavrel;
    if (size < kBlockSize)
        return 0;
    SignalBlock block;
    std::copy(data, data + kBlockSize, block.begin());
    Waveform w;
    w.showGraph(showBlock(block));
    const DrawSteps first = w.drawGraph();
    checkTrace(first);

    for (std::size_t i = kBlockSize; i + 1 < size; i += 2) {
        switch (data[i] % 4) {
        case 0:
            checkTrace(w.zoomIn());
            break;
        case 1:
            checkTrace(w.zoomOut());
            break;
        case 2:
            FUZZ_CHECK(w.fullSize() == first);
            break;
        default: {
            const int x = data[i + 1] * 4 - 40;
            const HitResult hit = w.hitTest(x);
            FUZZ_CHECK(hit.index >= w.startIndex() && hit.index <= kGraphEnd);
            FUZZ_CHECK(hit.row >= 0 && hit.row < 16 && hit.column >= 0 && hit.column < 16);
            FUZZ_CHECK(hit.row * 16 + hit.column == static_cast<int>(hit.index));
        }
        }
        FUZZ_CHECK(w.scale() >= 1);
    }
    return 0;
}
