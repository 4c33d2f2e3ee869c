#include "graph/Waveform.h"

#include "Raster.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace tavrel {
namespace {

CellTexts cellsOf(std::vector<std::uint8_t> leading)
{
    SignalBlock block{};
    std::copy(leading.begin(), leading.end(), block.begin());
    return showBlock(block);
}

const CellTexts kWorkedExample = cellsOf({0x78, 0xC1, 0x13, 0x8D, 0x7E, 0x27});

Raster picture(const DrawSteps& steps)
{
    Raster raster(kImageWidth, kImageHeight, 0x808080); // grey shows what was never filled
    play(raster, steps);
    return raster;
}

// The corners of the trace: LineTo points with repeats folded.
std::vector<std::pair<int, int>> corners(const DrawSteps& steps)
{
    std::vector<std::pair<int, int>> points;
    for (const DrawStep& s : steps)
        if (s.kind == DrawStep::Kind::LineTo &&
            (points.empty() || points.back() != std::pair{s.x, s.y}))
            points.emplace_back(s.x, s.y);
    return points;
}

TEST(Waveform, workedExample_captionScaleAndTrace)
{
    Waveform w;
    EXPECT_EQ(w.showGraph(kWorkedExample), "Ir Data: Frequency: 38.1 kHz  Approx. Duration: 10ms");
    EXPECT_EQ(w.totalUnits(), 258u);
    EXPECT_EQ(w.fullScale(), 3u);
    EXPECT_EQ(w.scale(), 3u);
    EXPECT_EQ(w.startIndex(), 1u);
    EXPECT_EQ(w.selectedIndex(), 1u);

    const DrawSteps steps = w.drawGraph();
    ASSERT_GE(steps.size(), 4u);
    EXPECT_EQ(steps[0], (DrawStep{DrawStep::Kind::FillRect, 0, 0, 913, 120, kWhite}));
    EXPECT_EQ(steps[1], (DrawStep{DrawStep::Kind::SetPen, 0, 0, 0, 0, kBlack, 1}));
    EXPECT_EQ(steps[2], (DrawStep{DrawStep::Kind::MoveTo, 0, 10}));
    const std::vector<std::pair<int, int>> want = {
        {0, 70},   {0, 10},   {213, 10}, {213, 70}, {276, 70},
        {276, 10}, {316, 10}, {316, 70}, {736, 70}, {866, 70},
    };
    EXPECT_EQ(corners(steps), want);
}

TEST(Waveform, workedExample_pixelsAtTheLevelsAndEdges)
{
    Waveform w;
    w.showGraph(kWorkedExample);
    const Raster r = picture(w.drawGraph());
    struct Pixel {
        int x, y;
        std::uint32_t color;
    };
    for (const Pixel& p : std::vector<Pixel>{
             {0, 10, kBlack},
             {0, 69, kBlack},
             {0, 70, kBlack},
             {0, 9, kWhite},
             {100, 10, kBlack},
             {100, 70, kWhite},
             {212, 10, kBlack},
             {213, 40, kBlack},
             {250, 70, kBlack},
             {250, 10, kWhite},
             {276, 40, kBlack},
             {300, 10, kBlack},
             {865, 70, kBlack},
             {866, 70, kWhite},
             {900, 70, kWhite},
             {912, 119, kWhite},
             {500, 40, kWhite},
             {736, 69, kWhite},
         }) {
        EXPECT_EQ(r.at(p.x, p.y), p.color) << p.x << "," << p.y;
    }
}

struct PressCase {
    int x;
    std::uint32_t index;
    int row, column;
    const char* hint;
};

TEST(Waveform, hitTest_findsTheElementItsCellAndTheHint)
{
    Waveform w;
    w.showGraph(kWorkedExample);
    for (const PressCase& c : std::vector<PressCase>{
             {0, 1, 0, 1, " # 1 data: c1  time: 0ms"},
             {213, 1, 0, 1, " # 1 data: c1  time: 0ms"},
             {214, 2, 0, 2, " # 2 data: 13  time: 2ms"},
             {250, 2, 0, 2, " # 2 data: 13  time: 2ms"},
             {736, 4, 0, 4, " # 4 data: 7e  time: 3ms"},
             {866, 5, 0, 5, " # 5 data: 27  time: 8ms"},
             {900, 200, 12, 8, " # 200 data: 0  time: 10ms"},
         }) {
        const HitResult hit = w.hitTest(c.x);
        EXPECT_EQ(hit.index, c.index) << c.x;
        EXPECT_EQ(w.selectedIndex(), c.index) << c.x;
        EXPECT_EQ(hit.row, c.row) << c.x;
        EXPECT_EQ(hit.column, c.column) << c.x;
        EXPECT_EQ(hit.hint, c.hint) << c.x;
    }
}

TEST(Waveform, allZeroArea_isTheVerticalLineAlone)
{
    for (const CellTexts& cells : {cellsOf({}), CellTexts{}}) {
        Waveform w;
        EXPECT_EQ(w.showGraph(cells), "Ir Data: Frequency: 4608.0 kHz  Approx. Duration: 0ms");
        EXPECT_EQ(w.totalUnits(), 0u);
        EXPECT_EQ(w.fullScale(), 1u);
        Raster want(kImageWidth, kImageHeight, kWhite);
        for (int y = 10; y < 70; ++y) // the line's end point is left out
            want.set(0, y, kBlack);
        EXPECT_TRUE(picture(w.drawGraph()) == want);
    }
}

TEST(Waveform, zoomIn_atScaleOneStaysAtScaleOne)
{
    Waveform w;
    w.showGraph(cellsOf({0x78, 0x85, 0x05}));
    ASSERT_EQ(w.scale(), 1u);
    const Raster before = picture(w.drawGraph());
    const Raster zoomed = picture(w.zoomIn());
    EXPECT_EQ(w.scale(), 1u);
    EXPECT_TRUE(zoomed == before);
}

// Element 0 is 0x78; from element 1 on, marks (odd elements, 0xA0 + i % 50) alternate with
// spaces (even elements, 10 + i % 60). The 8090 units are 80,900 pixels at scale 1; scale 89
// is the first that fits them into 913, and there the elements before 40 end at x = 133.
TEST(Waveform, zoomAfterPressOnElement40_drawsFromThereAtHalfTheScale)
{
    std::vector<std::uint8_t> bytes = {0x78};
    for (int i = 1; i < 256; ++i)
        bytes.push_back(static_cast<std::uint8_t>(i % 2 ? 0x80 + 20 + i % 50 : 10 + i % 60));
    Waveform w;
    w.showGraph(cellsOf(bytes));
    EXPECT_EQ(w.totalUnits(), 8090u);
    ASSERT_EQ(w.fullScale(), 89u);

    // Element 40 (0x32, a space of 50 units) is 5 pixels wide: x 134 to 138.
    EXPECT_EQ(w.hitTest(133).index, 39u);
    EXPECT_EQ(w.hitTest(139).index, 41u);
    EXPECT_EQ(w.hitTest(138).index, 40u);
    ASSERT_EQ(w.hitTest(134).index, 40u);

    const DrawSteps zoomed = w.zoomIn();
    EXPECT_EQ(w.scale(), 44u);
    EXPECT_EQ(w.startIndex(), 40u);

    // Element 40 starts at the left edge, 11 pixels wide at scale 44; element 41 (0xBD, a mark
    // of 60 units) is 13; and so on up to element 199 (0xC1, a mark of 64 units), which ends
    // at x = 1463.
    const std::vector<std::pair<int, int>> start = {
        {0, 70},  {11, 70}, {11, 10}, {24, 10}, {24, 70},
        {35, 70}, {35, 10}, {49, 10}, {49, 70}, {61, 70},
    };
    const std::vector<std::pair<int, int>> end = {{1448, 70}, {1448, 10}, {1463, 10}, {1463, 70}};
    const auto got = corners(zoomed);
    ASSERT_EQ(got.size(), 321u); // the left edge, then two corners for each of 160 elements
    EXPECT_EQ(std::vector(got.begin(), got.begin() + 10), start);
    EXPECT_EQ(std::vector(got.end() - 4, got.end()), end);

    // Zooming always restarts at the element last pressed.
    w.hitTest(0);
    EXPECT_EQ(w.selectedIndex(), 40u);
    w.zoomOut();
    EXPECT_EQ(w.scale(), 88u);
    EXPECT_EQ(w.startIndex(), 40u);
}

// The scale is a 32-bit count: from 3, the 31st doubling gives 2^31 (3 * 2^31 less 2^32), the
// 32nd gives 0, which is taken as 1, and the doublings start again from there.
TEST(Waveform, zoomOutPastTheLargestScale_wrapsRoundToScaleOne)
{
    Waveform w;
    w.showGraph(kWorkedExample); // scale 3
    const std::map<int, std::uint32_t> scaleAfter = {
        {1, 6u},           {2, 12u}, {10, 3072u}, {29, 1610612736u}, {30, 3221225472u},
        {31, 2147483648u}, {32, 1u}, {33, 2u},    {40, 256u},
    };
    for (int zooms = 1; zooms <= 40; ++zooms) {
        w.zoomOut();
        ASSERT_GE(w.scale(), 1u) << "after " << zooms << " zooms";
        if (const auto want = scaleAfter.find(zooms); want != scaleAfter.end()) {
            ASSERT_EQ(w.scale(), want->second) << "after " << zooms << " zooms";
        }
    }
}

TEST(Waveform, fullSizeAfterZooms_givesTheFirstPictureBack)
{
    Waveform w;
    w.showGraph(kWorkedExample);
    const DrawSteps first = w.drawGraph();
    w.hitTest(300);
    w.zoomIn();
    w.zoomIn();
    w.hitTest(5);
    w.zoomOut();
    EXPECT_EQ(w.fullSize(), first);
    EXPECT_EQ(w.selectedIndex(), 1u);
    EXPECT_EQ(w.startIndex(), 1u);
}

// A mark's length is its low seven bits less bit 0: 0xFE and 0x84 make one high stretch of
// 126 + 4 = 130 units, and so do 0xFE and 0x85. With the 16-unit space after them the trace is
// 146 units, drawn at scale 2: the high stretch is 650 pixels, the space 80.
TEST(Waveform, markBytesDropBitZero)
{
    const std::vector<std::pair<int, int>> want = {
        {0, 70}, {0, 10}, {630, 10}, {650, 10}, {650, 70}, {730, 70},
    };
    for (const int second : {0x84, 0x85}) {
        Waveform w;
        w.showGraph(cellsOf({0x78, 0xFE, static_cast<std::uint8_t>(second), 0x10}));
        EXPECT_EQ(w.totalUnits(), 146u) << second;
        EXPECT_EQ(w.scale(), 2u) << second;
        EXPECT_EQ(corners(w.drawGraph()), want) << second;
    }

    // A space keeps bit 0: 0x13 is 19 units, 190 pixels at scale 1; the mark 0x93 is 18.
    Waveform space;
    space.showGraph(cellsOf({0x78, 0x13}));
    ASSERT_EQ(space.scale(), 1u);
    EXPECT_EQ(space.elementWidth(0x13), 190u);
    EXPECT_EQ(space.elementWidth(0x93), 180u);
}

TEST(Waveform, anyBytesAndAnyPresses_stayInsideTheirRanges)
{
    std::mt19937 random(99);
    for (int round = 0; round < 300; ++round) {
        SignalBlock block;
        for (auto& b : block)
            b = static_cast<std::uint8_t>(random());
        Waveform w;
        w.showGraph(showBlock(block));
        for (int op = 0; op < 80; ++op) {
            switch (random() % 4) {
            case 0:
                w.zoomIn();
                break;
            case 1:
                w.zoomOut();
                break;
            case 2:
                w.fullSize();
                break;
            default: {
                const int x = static_cast<int>(random() % 2000) - 100;
                const HitResult hit = w.hitTest(x);
                ASSERT_GE(hit.index, w.startIndex());
                ASSERT_LE(hit.index, kGraphEnd);
                ASSERT_LT(hit.row, 16);
                ASSERT_LT(hit.column, 16);
            }
            }
            ASSERT_GE(w.scale(), 1u);
        }
    }
}

// The worked example zoomed in once from full size: scale 1, where its elements are
// 640, 190, 120, 1260 and 390 pixels wide and only the last fits the image by itself.
Waveform zoomedWorkedExample()
{
    Waveform w;
    w.showGraph(kWorkedExample);
    w.zoomIn();
    return w;
}

TEST(WaveformPan, eachViewIsThePictureAZoomAtItsStartElementDraws)
{
    Waveform w = zoomedWorkedExample();
    ASSERT_EQ(w.scale(), 1u);
    ASSERT_TRUE(w.canPan());
    struct Step {
        const char* what;
        DrawSteps (Waveform::*pan)();
        std::uint32_t start;
    };
    for (const Step& step : std::vector<Step>{
             {"right", &Waveform::panRight, 2},
             {"right", &Waveform::panRight, 3},
             {"right", &Waveform::panRight, 4},
             {"right", &Waveform::panRight, 5}, // element 5 alone fits: the end is in view
             {"right at the end", &Waveform::panRight, 5},
             {"left", &Waveform::panLeft, 4},
             {"home", &Waveform::panHome, 1},
             {"left at the start", &Waveform::panLeft, 1},
             {"end", &Waveform::panEnd, 5},
         }) {
        const DrawSteps panned = (w.*step.pan)();
        EXPECT_EQ(w.startIndex(), step.start) << step.what;
        EXPECT_EQ(w.scale(), 1u) << step.what;
        EXPECT_EQ(w.selectedIndex(), 1u) << step.what; // panning is no press

        // The same view reached the way a user zooms: a press inside the element, Zoom IN.
        Waveform zoomed;
        zoomed.showGraph(kWorkedExample);
        const int inside[] = {0, 100, 250, 300, 500, 800};
        zoomed.hitTest(inside[step.start]);
        EXPECT_EQ(panned, zoomed.zoomIn()) << step.what;
    }
    // At the end only element 5, a space of 390 pixels, is drawn.
    const std::vector<std::pair<int, int>> end = {{0, 70}, {390, 70}};
    EXPECT_EQ(corners(w.drawGraph()), end);
}

TEST(WaveformPan, pressesAndZoomsFollowThePannedView)
{
    Waveform w = zoomedWorkedExample();
    w.panRight(); // element 2 (190 pixels) at the left edge, then 3 (120), then 4
    EXPECT_EQ(w.span(1), std::nullopt);
    EXPECT_EQ(w.span(2), (ElementSpan{0, 190}));
    EXPECT_EQ(w.span(3), (ElementSpan{190, 310}));
    EXPECT_EQ(w.span(4), (ElementSpan{310, 1570}));
    EXPECT_EQ(w.span(200), std::nullopt);

    const HitResult hit = w.hitTest(250);
    EXPECT_EQ(hit.index, 3u);
    EXPECT_EQ(hit.hint, " # 3 data: 8d  time: 3ms");
    w.panHome();
    w.zoomOut(); // restarts at the element pressed, not at the panned start
    EXPECT_EQ(w.startIndex(), 3u);
    EXPECT_EQ(w.scale(), 2u);
}

TEST(WaveformPan, atFullSizeEverythingIsInViewAndNothingMoves)
{
    Waveform w;
    w.showGraph(kWorkedExample);
    const DrawSteps first = w.drawGraph();
    EXPECT_FALSE(w.canPan());
    EXPECT_EQ(w.panRight(), first);
    EXPECT_EQ(w.panEnd(), first);
    EXPECT_EQ(w.panLeft(), first);
    EXPECT_EQ(w.startIndex(), 1u);

    Waveform none; // before the first graph there is nothing to move
    EXPECT_FALSE(none.canPan());
}

TEST(WaveformPan, stepsPassElementsThatDrawNothing)
{
    // Scale 2: 630, 0 (an empty space), 0 (an empty mark), 630, 630 pixels.
    Waveform w;
    w.showGraph(cellsOf({0x78, 0xFE, 0x00, 0x80, 0x7E, 0xFE}));
    w.zoomIn();
    ASSERT_EQ(w.scale(), 2u);
    EXPECT_EQ(w.lastElement(), 5u);
    const std::uint32_t right[] = {4, 5, 5};
    for (std::uint32_t start : right) {
        w.panRight();
        EXPECT_EQ(w.startIndex(), start);
    }
    const std::uint32_t left[] = {4, 1, 1};
    for (std::uint32_t start : left) {
        w.panLeft();
        EXPECT_EQ(w.startIndex(), start);
    }

    // Zoomed in at the empty space, the picture starts with element 4: Right passes it.
    w.locate(2);
    w.zoomOut();
    w.zoomIn();
    ASSERT_EQ(w.startIndex(), 2u);
    w.panRight();
    EXPECT_EQ(w.startIndex(), 5u);
}

TEST(WaveformPan, panToShowMovesTheStartAsLittleAsNeeded)
{
    struct Case {
        std::uint32_t from, index, start;
    };
    for (const Case& c : std::vector<Case>{
             {1, 2, 1}, // right edge 830: in view
             {1, 3, 2}, // right edge 950 from 1, 310 from 2
             {1, 4, 4}, // 1260 pixels: wider than the image, from the left edge
             {1, 5, 5},
             {2, 3, 2},
             {4, 1, 1},
             {5, 3, 3},
         }) {
        Waveform w = zoomedWorkedExample();
        for (int i = 0; i < 5 && w.startIndex() < c.from; ++i)
            w.panRight();
        ASSERT_EQ(w.startIndex(), c.from);
        w.panToShow(c.index);
        EXPECT_EQ(w.startIndex(), c.start) << c.from << " to show " << c.index;
    }
}

TEST(WaveformPan, anElementEndingOnTheImagesRightEdgeIsNotYetInView)
{
    Waveform w; // an image 830 pixels wide, where element 2 ends at scale 1
    w.showGraph(kWorkedExample, 830);
    w.zoomIn();
    w.zoomIn();
    ASSERT_EQ(w.scale(), 1u);
    ASSERT_EQ(w.span(2), (ElementSpan{640, 830}));
    w.panToShow(2); // its closing edge would be drawn at x = 830, just outside
    EXPECT_EQ(w.startIndex(), 2u);
}

TEST(WaveformPan, theCodeEndsAtItsLastNonZeroElement)
{
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::uint32_t last;
    };
    std::vector<std::uint8_t> full(256, 0x81);
    for (const Case& c : std::vector<Case>{
             {{}, 0},
             {{0x78}, 0},
             {{0x78, 0x81, 0x00, 0x82}, 3},
             {{0x78, 0xC1, 0x13, 0x8D, 0x7E, 0x27}, 5},
             {full, 199}, // elements past 199 are not drawn
         }) {
        Waveform w;
        w.showGraph(cellsOf(c.bytes));
        EXPECT_EQ(w.lastElement(), c.last);
    }
}

TEST(WaveformPan, anyCodeAtAnyZoom_stepsLandOnElementsThatShowFromHomeToEndAndBack)
{
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        SignalBlock block{};
        const auto length = static_cast<std::uint32_t>(1 + random() % 230);
        for (std::uint32_t i = 1; i <= length && i < kBlockSize; ++i)
            block[i] = static_cast<std::uint8_t>(random() % 7 == 0 ? 0 : random());
        Waveform w;
        w.showGraph(showBlock(block));
        for (int zoom = static_cast<int>(random() % 4); zoom >= 0; --zoom)
            w.zoomIn();
        w.panHome();
        auto shows = [&w](std::uint32_t i) { return w.elementWidth(w.graphBytes()[i]) > 0; };

        for (int steps = 0;; ++steps) {
            const std::uint32_t start = w.startIndex();
            w.panRight();
            if (w.startIndex() == start)
                break;
            ASSERT_GT(w.startIndex(), start) << round;
            ASSERT_LE(steps, 199) << round;
        }
        // The end is in view: the last element's right edge lies inside the image, or that
        // element alone is wider than the image and starts at its left edge.
        const std::uint32_t end = w.startIndex();
        const std::uint32_t last = w.lastElement();
        if (last != 0) {
            const std::optional<ElementSpan> lastSpan = w.span(last);
            ASSERT_TRUE(lastSpan.has_value()) << round;
            EXPECT_TRUE(lastSpan->right < kImageWidth || end == last) << round;
        }
        w.panEnd();
        EXPECT_EQ(w.startIndex(), end) << round;

        while (w.startIndex() > 1) {
            const std::uint32_t start = w.startIndex();
            w.panLeft();
            ASSERT_LT(w.startIndex(), start) << round;
            ASSERT_TRUE(w.startIndex() == 1 || shows(w.startIndex())) << round;
        }
    }
}

} // namespace
} // namespace tavrel
