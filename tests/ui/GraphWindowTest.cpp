#include "GuiFixture.h"
#include "Raster.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include <functional>

namespace tavrel::test {
namespace {

class GraphWindowTest : public GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        prontoBox()->setPlainText("0000 006D 0002 0000 0060 0020 0010 0100");
        QTest::mouseClick(convertButton(), Qt::LeftButton);
    }

    void graph()
    {
        auto* action = mainWindow->findChild<QAction*>("showGraph");
        action->trigger();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(graphWindow));
    }

    // Through the window, as the window system delivers a press (a right press then also
    // asks for the context menu).
    void pressImage(int x, Qt::MouseButton button = Qt::LeftButton)
    {
        const QPoint at = graphImage()->mapTo(graphWindow, QPoint(x, 60));
        QTest::mouseClick(graphWindow->windowHandle(), button, {}, at);
    }

    void zoom(const char* name) { graphWindow->findChild<QAction*>(name)->trigger(); }

    // The picture as the model says it must be, drawn from the model's own steps.
    QImage expectedPicture()
    {
        Raster raster(graphImage()->width(), graphImage()->height(), 0x808080);
        play(raster, graphWindow->waveform().drawGraph());
        QImage image(raster.width, raster.height, QImage::Format_RGB32);
        for (int y = 0; y < raster.height; ++y)
            for (int x = 0; x < raster.width; ++x)
                image.setPixel(x, y, 0xFF000000u | raster.at(x, y));
        return image;
    }

    // Empty when the window's picture is the model's, else where the first difference is.
    std::string pictureDifference() { return differenceAbove(graphImage()->height()); }

    // The same for the rows above `rows`: the trace without the keyboard cursor's marker.
    std::string differenceAbove(int rows)
    {
        const QImage want = expectedPicture();
        const QImage& got = graphImage()->picture();
        if (got.size() != want.size())
            return "sizes differ";
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < want.width(); ++x)
                if ((want.pixel(x, y) & 0xFFFFFF) != (got.pixel(x, y) & 0xFFFFFF))
                    return "pixel " + std::to_string(x) + "," + std::to_string(y);
        return {};
    }

    QRgb pixel(int x, int y) { return graphImage()->picture().pixel(x, y) & 0xFFFFFFu; }

    QPoint currentDataCell()
    {
        const QModelIndex index = dataArea()->currentIndex();
        return {index.column(), index.row()};
    }

    void key(int key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(graphWindow, static_cast<Qt::Key>(key), modifiers);
    }

    // A wheel turn over the trace, through the window as the window system delivers it;
    // 120 is one notch, positive away from the user.
    void wheel(int angle)
    {
        const QPoint at = graphImage()->mapTo(graphWindow, QPoint(400, 60));
        QWheelEvent event(at, graphWindow->mapToGlobal(at), QPoint(), QPoint(0, angle),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(graphWindow->windowHandle(), &event);
    }

    std::uint32_t start() { return graphWindow->waveform().startIndex(); }
    QRgb highlight()
    {
        return graphImage()->palette().color(QPalette::Highlight).rgb() & 0xFFFFFFu;
    }
    QScrollArea* scrollBox() { return graphWindow->findChild<QScrollArea*>("graphScrollBox"); }
};

// The keyboard cursor's marker lies under the trace, from this row down.
constexpr int kMarkerRow = 76;

TEST_F(GraphWindowTest, isHiddenUntilGraphAndThenShowsTheCaptionAndTrace)
{
    EXPECT_FALSE(graphWindow->isVisible());
    EXPECT_EQ(graphWindow->windowTitle(), "Ir Data");
    EXPECT_TRUE(graphImage()->picture().isNull()); // blank before the first graph
    EXPECT_EQ(graphImage()->size(), QSize(913, 120));
    EXPECT_EQ(graphImage()->mapTo(graphWindow, QPoint(0, 0)), QPoint(32, 25));
    EXPECT_EQ(graphWindow->size(), QSize(990, 228));

    graph();
    EXPECT_EQ(graphWindow->windowTitle(), "Ir Data: Frequency: 38.1 kHz  Approx. Duration: 10ms");
    EXPECT_EQ(pictureDifference(), "");
    EXPECT_EQ(pixel(100, 10), 0x000000u);
    EXPECT_EQ(pixel(100, 70), 0xFFFFFFu);
    EXPECT_EQ(pixel(250, 70), 0x000000u);
    EXPECT_EQ(pixel(213, 40), 0x000000u);
    EXPECT_EQ(pixel(865, 70), 0x000000u);
    EXPECT_EQ(pixel(866, 70), 0xFFFFFFu);

    // What is drawn is what the window shows.
    const QImage onScreen = graphImage()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(onScreen, graphImage()->picture());
}

// Graph of a row that holds no code says so in the window's note and opens nothing; a graph
// window already open stops showing the code before and says plainly that there is none, never
// a carrier of 4608 kHz lasting 0 ms.
TEST_F(GraphWindowTest, anEmptyRowIsSaidToHoldNoCodeNotGraphedAs4608kHz)
{
    auto* note = control<QLabel>("noteBar");
    auto* line = graphWindow->findChild<QLabel*>("decodeLine");
    clickCell(editGrid(), 5); // an empty row: the data area shows its zeros
    trigger("showGraph");
    EXPECT_FALSE(graphWindow->isVisible());
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), "Row 5 holds no code: there is nothing to graph");

    prontoBox()->setPlainText("0000 006D 0002 0000 0060 0020 0010 0100");
    QTest::mouseClick(convertButton(), Qt::LeftButton);
    graph();
    EXPECT_EQ(graphWindow->windowTitle(), "Ir Data: Frequency: 38.1 kHz  Approx. Duration: 10ms");
    clickCell(editGrid(), 6);
    trigger("showGraph");
    EXPECT_EQ(graphWindow->windowTitle(), "Ir Data: no code");
    EXPECT_EQ(line->text(), "The data area holds no code.");
    EXPECT_EQ(pixel(100, 10), 0xFFFFFFu); // the trace is gone
    EXPECT_EQ(pixel(100, 70), 0xFFFFFFu);
    EXPECT_EQ(note->text(), "Row 6 holds no code: there is nothing to graph");

    // A data area cleared of its own code, shown as no row's.
    dataArea()->texts()->setAll(std::vector<QString>(256, QString()));
    trigger("showGraph");
    EXPECT_EQ(graphWindow->windowTitle(), "Ir Data: no code");
    EXPECT_EQ(note->text(), "The data area holds no code: there is nothing to graph");
}

TEST_F(GraphWindowTest, saysUnderThePictureWhatTheCodeIs_atEachGraph)
{
    graph();
    auto* line = graphWindow->findChild<QLabel*>("decodeLine");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), "no known protocol");
    const QRect panel = graphWindow->findChild<QFrame*>("graphPanel")->geometry();
    EXPECT_GE(line->geometry().top(), panel.bottom());
    EXPECT_TRUE(graphWindow->rect().contains(line->geometry()));

    prontoBox()->setPlainText(
        "0000 006D 0022 0000 0157 00AC 0015 0016 0015 0016 0015 0041 0015 0016 0015 0016 "
        "0015 0016 0015 0016 0015 0016 0015 0041 0015 0041 0015 0016 0015 0041 0015 0041 "
        "0015 0041 0015 0041 0015 0041 0015 0016 0015 0041 0015 0016 0015 0016 0015 0016 "
        "0015 0016 0015 0016 0015 0016 0015 0041 0015 0016 0015 0041 0015 0041 0015 0041 "
        "0015 0041 0015 0041 0015 0041 0015 0689");
    QTest::mouseClick(convertButton(), Qt::LeftButton);
    EXPECT_EQ(line->text(), "no known protocol"); // until the next Graph
    graph();
    EXPECT_EQ(line->text(), "NEC1  D=4  F=2");
}

TEST_F(GraphWindowTest, pressesSelectTheElementsCellAndSetTheHint)
{
    graph();
    dataArea()->setCurrentIndex(dataArea()->model()->index(5, 5));
    dataArea()->selectAll();

    pressImage(250);
    EXPECT_EQ(currentDataCell(), QPoint(2, 0));
    EXPECT_EQ(dataArea()->selectionModel()->selectedIndexes().size(), 1);
    EXPECT_EQ(graphImage()->toolTip(), " # 2 data: 13  time: 2ms");

    pressImage(900, Qt::MiddleButton);
    EXPECT_EQ(currentDataCell(), QPoint(8, 12));
    EXPECT_EQ(graphImage()->toolTip(), " # 200 data: 0  time: 10ms");
    EXPECT_FALSE(dataArea()->visualRect(dataArea()->currentIndex()).isEmpty());
}

TEST_F(GraphWindowTest, pressClosesAnOpenCellEditorInTheDataArea)
{
    graph();
    dataArea()->setCurrentIndex(dataArea()->model()->index(3, 3));
    dataArea()->edit(dataArea()->model()->index(3, 3));
    ASSERT_NE(openEditor(dataArea()), nullptr);
    pressImage(250);
    QCoreApplication::processEvents();
    EXPECT_FALSE(dataArea()->isPersistentEditorOpen(dataArea()->model()->index(3, 3)));
    EXPECT_EQ(openEditor(dataArea()), nullptr);
}

TEST_F(GraphWindowTest, zoomStartsAtThePressedElementAndFullSizeRestores)
{
    graph();
    const QImage first = graphImage()->picture().copy();

    pressImage(250, Qt::RightButton); // element 2, and the zoom menu opens
    EXPECT_TRUE(zoomMenu()->isVisible());
    zoomMenu()->close();
    zoom("zoomIn");
    EXPECT_EQ(graphWindow->waveform().startIndex(), 2u);
    EXPECT_EQ(graphWindow->waveform().scale(), 1u);
    EXPECT_EQ(pictureDifference(), "");
    // Element 2, a space of 19 units, now starts at the left edge and is 190 pixels wide.
    EXPECT_EQ(pixel(100, 70), 0x000000u);
    EXPECT_EQ(pixel(189, 70), 0x000000u);
    EXPECT_EQ(pixel(190, 40), 0x000000u);
    EXPECT_EQ(graphWindow->windowTitle(), "Ir Data: Frequency: 38.1 kHz  Approx. Duration: 10ms");

    zoom("zoomOut");
    EXPECT_EQ(graphWindow->waveform().scale(), 2u);
    zoom("fullSize");
    EXPECT_EQ(graphImage()->picture(), first);
}

TEST_F(GraphWindowTest, graphTwiceGivesTheSamePictureAndEditsWaitForTheNextGraph)
{
    graph();
    const QImage first = graphImage()->picture().copy();
    const QString caption = graphWindow->windowTitle();
    graph();
    EXPECT_EQ(graphImage()->picture(), first);
    EXPECT_EQ(graphWindow->windowTitle(), caption);

    dataArea()->texts()->setText(0, 2, "7e"); // element 2 grows to 126 units
    EXPECT_EQ(graphImage()->picture(), first);
    pressImage(250); // still located by the reading the graph was drawn from
    EXPECT_EQ(currentDataCell(), QPoint(2, 0));
    EXPECT_EQ(graphImage()->toolTip(), " # 2 data: 13  time: 2ms");

    graph();
    EXPECT_NE(graphImage()->picture(), first);
    EXPECT_NE(graphWindow->windowTitle(), caption);
}

TEST_F(GraphWindowTest, closingOnlyHidesAndItKeepsItsPlace)
{
    graph();
    graphWindow->move(40, 50);
    const QPoint place = graphWindow->pos();
    graphWindow->close();
    EXPECT_FALSE(graphWindow->isVisible());
    graph();
    EXPECT_TRUE(graphWindow->isVisible());
    EXPECT_EQ(graphWindow->pos(), place);
}

TEST_F(GraphWindowTest, hintShowsAfterThePointerRests)
{
    graph();
    graphWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(graphWindow));
    pressImage(250);
    QTest::mouseMove(graphWindow->windowHandle(),
                     graphImage()->mapTo(graphWindow, QPoint(252, 61)));
    QTest::mouseMove(graphWindow->windowHandle(),
                     graphImage()->mapTo(graphWindow, QPoint(253, 61)));
    QElapsedTimer rested;
    rested.start();
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 3000));
    EXPECT_GE(rested.elapsed(), 450);
    EXPECT_EQ(QToolTip::text(), " # 2 data: 13  time: 2ms");
    EXPECT_EQ(graphImage()->toolTipDuration(), 2500);

    pressImage(600); // the next press hides it
    EXPECT_FALSE(QToolTip::isVisible());
}

TEST_F(GraphWindowTest, closingTheMainWindowEndsTheRunEvenWithTheGraphOpen)
{
    graph();
    ASSERT_TRUE(graphWindow->isVisible());
    bool timedOut = false;
    QTimer guard; // ends the loop if closing did not
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&timedOut] {
        timedOut = true;
        QCoreApplication::quit();
    });
    guard.start(5000);
    QTimer::singleShot(0, mainWindow.get(), [this] { mainWindow->close(); });
    QCoreApplication::exec();
    EXPECT_FALSE(timedOut);
}

TEST_F(GraphWindowTest, escapeClosesIt)
{
    graph();
    key(Qt::Key_Escape);
    EXPECT_FALSE(graphWindow->isVisible());
}

TEST_F(GraphWindowTest, shiftF10AndTheMenuKeyOpenTheZoomMenu_atTheCursorWhichTheyLocate)
{
    struct Case {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
    };
    for (const Case& c : {Case{"Shift+F10", Qt::Key_F10, Qt::ShiftModifier},
                          Case{"Menu", Qt::Key_Menu, Qt::NoModifier}}) {
        graph();
        key(c.key, c.modifiers); // no cursor yet: at the image's top left corner
        ASSERT_TRUE(zoomMenu()->isVisible()) << c.what;
        EXPECT_EQ(zoomMenu()->pos(), graphImage()->mapToGlobal(QPoint(0, 0))) << c.what;
        zoomMenu()->close();

        key(Qt::Key_Tab);
        key(Qt::Key_Tab); // element 2, 213 to 276 pixels
        QSignalSpy located(graphWindow, &ui::GraphWindow::elementLocated);
        key(c.key, c.modifiers);
        ASSERT_TRUE(zoomMenu()->isVisible()) << c.what;
        EXPECT_EQ(zoomMenu()->pos(), graphImage()->mapToGlobal(QPoint(213, 80))) << c.what;
        ASSERT_EQ(located.size(), 1) << c.what;
        EXPECT_EQ(located[0], (QVariantList{0, 2})) << c.what;
        zoomMenu()->close();
        zoom("zoomIn"); // starts at the element the menu was opened on
        EXPECT_EQ(start(), 2u) << c.what;
        zoom("fullSize");
    }
}

TEST_F(GraphWindowTest, afterZoomInKeysAndWheelPanTheTraceByWholeElements)
{
    graph();
    key(Qt::Key_Right); // at full size all of the trace is in view: nothing moves
    wheel(-120);
    EXPECT_EQ(start(), 1u);

    zoom("zoomIn"); // scale 1: 640, 190, 120, 1260 and 390 pixels
    ASSERT_EQ(graphWindow->waveform().scale(), 1u);
    struct Pixel {
        int x, y;
        QRgb color;
    };
    struct Case {
        const char* what;
        std::function<void()> act;
        std::uint32_t start;
        std::vector<Pixel> pixels;
    };
    const QRgb black = 0x000000u, white = 0xFFFFFFu;
    const std::vector<Case> cases = {
        {"Right",
         [this] { key(Qt::Key_Right); },
         2,
         {{100, 70, black},
          {189, 70, black},
          {190, 40, black},
          {200, 10, black},
          {310, 40, black},
          {400, 70, black},
          {400, 10, white}}},
        {"End",
         [this] { key(Qt::Key_End); },
         5,
         {{0, 40, black}, {389, 70, black}, {390, 70, white}, {100, 10, white}}},
        {"Right at the end", [this] { key(Qt::Key_Right); }, 5, {{389, 70, black}}},
        {"Left", [this] { key(Qt::Key_Left); }, 4, {{100, 70, black}, {912, 70, black}}},
        {"Home",
         [this] { key(Qt::Key_Home); },
         1,
         {{100, 10, black}, {639, 10, black}, {640, 40, black}, {700, 70, black}}},
        {"Left at the start", [this] { key(Qt::Key_Left); }, 1, {{100, 10, black}}},
        {"wheel towards the user", [this] { wheel(-120); }, 2, {{100, 70, black}}},
        {"wheel away", [this] { wheel(120); }, 1, {{100, 10, black}}},
        {"half a notch", [this] { wheel(-60); }, 1, {{100, 10, black}}},
        {"another half", [this] { wheel(-60); }, 2, {{100, 70, black}}},
        {"two notches", [this] { wheel(-240); }, 4, {{100, 70, black}}},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(start(), c.start) << c.what;
        EXPECT_EQ(pictureDifference(), "") << c.what;
        for (const Pixel& p : c.pixels)
            EXPECT_EQ(pixel(p.x, p.y), p.color) << c.what << " at " << p.x << "," << p.y;
    }

    // Presses and zooms follow what is drawn: from element 2, x = 250 is in element 3.
    key(Qt::Key_Home);
    key(Qt::Key_Right);
    pressImage(250);
    EXPECT_EQ(currentDataCell(), QPoint(3, 0));
    EXPECT_EQ(graphImage()->toolTip(), " # 3 data: 8d  time: 3ms");
    key(Qt::Key_Home);
    zoom("zoomOut");
    EXPECT_EQ(start(), 3u);
    EXPECT_EQ(graphWindow->waveform().scale(), 2u);
}

TEST_F(GraphWindowTest, tabStepsAKeyboardCursorThatShowsItsHintAndTheViewFollows)
{
    graph();
    graphWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(graphWindow));
    zoom("zoomIn"); // scale 1: 640, 190, 120, 1260 and 390 pixels
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* hint;
        std::uint32_t start;
        int markerLeft, markerRight; // on the image, right edge excluded
    };
    for (const Case& c : std::vector<Case>{
             {Qt::Key_Tab, {}, " # 1 data: c1  time: 0ms", 1, 0, 640},
             {Qt::Key_Tab, {}, " # 2 data: 13  time: 2ms", 1, 640, 830},
             {Qt::Key_Tab, {}, " # 3 data: 8d  time: 3ms", 2, 190, 310}, // 950: past the edge
             {Qt::Key_Tab, {}, " # 4 data: 7e  time: 3ms", 4, 0, 913},   // wider than the image
             {Qt::Key_Tab, {}, " # 5 data: 27  time: 8ms", 5, 0, 390},
             {Qt::Key_Tab, {}, " # 5 data: 27  time: 8ms", 5, 0, 390}, // the code ends there
             {Qt::Key_Tab, Qt::ShiftModifier, " # 4 data: 7e  time: 3ms", 4, 0, 913},
             {Qt::Key_Backtab, {}, " # 3 data: 8d  time: 3ms", 3, 0, 120},
         }) {
        key(c.key, c.modifiers);
        const std::string what = c.hint;
        EXPECT_TRUE(QToolTip::isVisible()) << what;
        EXPECT_EQ(QToolTip::text().toStdString(), c.hint);
        EXPECT_EQ(start(), c.start) << what;
        // The trace is the model's picture from the start; the marker lies under it.
        EXPECT_EQ(differenceAbove(kMarkerRow), "") << what;
        EXPECT_EQ(pixel(c.markerLeft, 78), highlight()) << what;
        EXPECT_EQ(pixel(c.markerRight - 1, 78), highlight()) << what;
        if (c.markerLeft > 0) {
            EXPECT_EQ(pixel(c.markerLeft - 1, 78), 0xFFFFFFu) << what;
        }
        if (c.markerRight < 913) {
            EXPECT_EQ(pixel(c.markerRight, 78), 0xFFFFFFu) << what;
        }
    }
    EXPECT_EQ(graphWindow->waveform().selectedIndex(), 1u); // stepping locates nothing

    // A new graph has no cursor; the first Tab takes the first element in view.
    pressImage(100); // element 3 in this view, where the next zoom starts
    graph();
    zoom("zoomIn");
    ASSERT_EQ(start(), 3u);
    key(Qt::Key_Tab);
    EXPECT_EQ(QToolTip::text(), " # 3 data: 8d  time: 3ms");
    EXPECT_EQ(start(), 3u);
}

TEST_F(GraphWindowTest, returnLocatesTheCursorsElementAsAPressDoes)
{
    graph();
    QSignalSpy located(graphWindow, &ui::GraphWindow::elementLocated);
    key(Qt::Key_Return); // no cursor yet
    EXPECT_EQ(located.size(), 0);

    for (int i = 0; i < 3; ++i)
        key(Qt::Key_Tab);
    key(Qt::Key_Return);
    ASSERT_EQ(located.size(), 1);
    EXPECT_EQ(located[0], (QVariantList{0, 3}));
    EXPECT_EQ(currentDataCell(), QPoint(3, 0));
    EXPECT_EQ(graphImage()->toolTip(), " # 3 data: 8d  time: 3ms");
    EXPECT_EQ(graphWindow->waveform().selectedIndex(), 3u);
    zoom("zoomIn");
    EXPECT_EQ(start(), 3u);
    zoom("fullSize");

    // A press takes the cursor to the element pressed and leaves the trace alone; Tab goes on
    // from there.
    key(Qt::Key_Tab);
    ASSERT_NE(differenceAbove(120), "");
    pressImage(250);
    EXPECT_EQ(pictureDifference(), "");
    key(Qt::Key_Tab);
    key(Qt::Key_Enter);
    ASSERT_EQ(located.size(), 3);
    EXPECT_EQ(located[2], (QVariantList{0, 3}));

    graph(); // a fresh reading has no cursor
    EXPECT_EQ(pictureDifference(), "");
    key(Qt::Key_Return);
    EXPECT_EQ(located.size(), 3);
}

TEST_F(GraphWindowTest, whereTheWindowFitsNothingScrolls)
{
    graph();
    for (const QScrollBar* bar : graphWindow->findChildren<QScrollBar*>())
        EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(graphImage()->mapTo(graphWindow, QPoint(0, 0)), QPoint(32, 25));
}

// A 1366 x 768 screen at scale 2, 683 x 384 in the windows' pixels. The scale is fixed when the
// application starts, so the test runs again in a process of its own on that screen.
constexpr const char* kSmallScreen = "TAVREL_GRAPH_SMALL_SCREEN";

TEST_F(GraphWindowTest, onASmallScreenAtScaleTwoAllOfThePictureCanBeReached)
{
    if (rerunOnSmallScreen(kSmallScreen))
        return;

    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_EQ(screen->availableGeometry(), QRect(0, 0, 683, 384));
    ASSERT_EQ(screen->devicePixelRatio(), 2.0);
    graph();
    EXPECT_TRUE(screen->availableGeometry().contains(graphWindow->frameGeometry()));
    EXPECT_EQ(graphImage()->size(), QSize(913, 120)); // the picture keeps its size
    EXPECT_EQ(pictureDifference(), "");

    // The image's right part lies past the window's right edge: the controls scroll.
    ASSERT_NE(scrollBox(), nullptr);
    QWidget* viewport = scrollBox()->viewport();
    EXPECT_TRUE(scrollBox()->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(scrollBox()->verticalScrollBar()->isVisible());
    EXPECT_GE(graphImage()->mapTo(viewport, QPoint(865, 70)).x(), viewport->width());

    // By keyboard: the view follows the cursor to element 5, whose trace ends at x = 865.
    for (int i = 0; i < 5; ++i)
        key(Qt::Key_Tab);
    EXPECT_EQ(QToolTip::text(), " # 5 data: 27  time: 8ms");
    EXPECT_TRUE(viewport->rect().contains(graphImage()->mapTo(viewport, QPoint(865, 78))));

    // By the scroll bar: dragged to its end, the image's last column and the panel's right
    // edge are on screen, and the trace's end is drawn there.
    scrollBox()->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_TRUE(viewport->rect().contains(graphImage()->mapTo(viewport, QPoint(912, 119))));
    auto* panel = graphWindow->findChild<QFrame*>("graphPanel");
    EXPECT_TRUE(viewport->rect().contains(panel->mapTo(viewport, QPoint(panel->width() - 1, 0))));
    const QImage shown = viewport->grab().toImage();
    const QPoint end = graphImage()->mapTo(viewport, QPoint(865, 70)) * 2;
    EXPECT_EQ(shown.pixel(end) & 0xFFFFFFu, 0x000000u);
    EXPECT_EQ(shown.pixel(end + QPoint(2, 0)) & 0xFFFFFFu, 0xFFFFFFu);
}

} // namespace
} // namespace tavrel::test
