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
#include <QTimer>
#include <QToolTip>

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
    std::string pictureDifference()
    {
        const QImage want = expectedPicture();
        const QImage& got = graphImage()->picture();
        if (got.size() != want.size())
            return "sizes differ";
        for (int y = 0; y < want.height(); ++y)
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
};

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

} // namespace
} // namespace tavrel::test
