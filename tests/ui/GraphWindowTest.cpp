#include "GuiFixture.h"
#include "graph/Raster.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>

namespace tavrel::test {
namespace {

class GraphWindow : public GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        form1->Memo1->setPlainText("0000 006D 0002 0000 0060 0020 0010 0100");
        QTest::mouseClick(form1->Button1, Qt::LeftButton);
    }

    void graph()
    {
        auto* action = form1->findChild<QAction*>("Graph1");
        action->trigger();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form2));
    }

    // Through the window, as the window system delivers a press (a right press then also
    // asks for the context menu).
    void pressImage(int x, Qt::MouseButton button = Qt::LeftButton)
    {
        const QPoint at = form2->Image1->mapTo(form2, QPoint(x, 60));
        QTest::mouseClick(form2->windowHandle(), button, {}, at);
    }

    void zoom(const char* name) { form2->findChild<QAction*>(name)->trigger(); }

    // The picture as the model says it must be, drawn from the model's own steps.
    QImage expectedPicture()
    {
        Raster raster(form2->Image1->width(), form2->Image1->height(), 0x808080);
        play(raster, form2->model.DrawGraph());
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
        const QImage& got = form2->Image1->picture();
        if (got.size() != want.size())
            return "sizes differ";
        for (int y = 0; y < want.height(); ++y)
            for (int x = 0; x < want.width(); ++x)
                if ((want.pixel(x, y) & 0xFFFFFF) != (got.pixel(x, y) & 0xFFFFFF))
                    return "pixel " + std::to_string(x) + "," + std::to_string(y);
        return {};
    }

    QRgb pixel(int x, int y) { return form2->Image1->picture().pixel(x, y) & 0xFFFFFFu; }

    QPoint currentDataCell()
    {
        const QModelIndex index = form1->StringGrid1->currentIndex();
        return {index.column(), index.row()};
    }
};

TEST_F(GraphWindow, isHiddenUntilGraphAndThenShowsTheCaptionAndTrace)
{
    EXPECT_FALSE(form2->isVisible());
    EXPECT_EQ(form2->windowTitle(), "Ir Data");
    EXPECT_TRUE(form2->Image1->picture().isNull()); // blank before the first graph
    EXPECT_EQ(form2->Image1->size(), QSize(913, 120));
    EXPECT_EQ(form2->Image1->mapTo(form2, QPoint(0, 0)), QPoint(32, 25));
    EXPECT_EQ(form2->size(), QSize(990, 228));

    graph();
    EXPECT_EQ(form2->windowTitle(), "Ir Data: Frequency: 38.1 Hz  Approx. Duration: 10ms");
    EXPECT_EQ(pictureDifference(), "");
    EXPECT_EQ(pixel(100, 10), 0x000000u);
    EXPECT_EQ(pixel(100, 70), 0xFFFFFFu);
    EXPECT_EQ(pixel(250, 70), 0x000000u);
    EXPECT_EQ(pixel(213, 40), 0x000000u);
    EXPECT_EQ(pixel(865, 70), 0x000000u);
    EXPECT_EQ(pixel(866, 70), 0xFFFFFFu);

    // What is drawn is what the window shows.
    const QImage onScreen = form2->Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(onScreen, form2->Image1->picture());
}

TEST_F(GraphWindow, pressesSelectTheElementsCellAndSetTheHint)
{
    graph();
    form1->StringGrid1->setCurrentIndex(form1->StringGrid1->model()->index(5, 5));
    form1->StringGrid1->selectAll();

    pressImage(250);
    EXPECT_EQ(currentDataCell(), QPoint(2, 0));
    EXPECT_EQ(form1->StringGrid1->selectionModel()->selectedIndexes().size(), 1);
    EXPECT_EQ(form2->Image1->toolTip(), " # 2 data: 13  time: 2ms");

    pressImage(900, Qt::MiddleButton);
    EXPECT_EQ(currentDataCell(), QPoint(8, 12));
    EXPECT_EQ(form2->Image1->toolTip(), " # 200 data: 0  time: 10ms");
    EXPECT_FALSE(form1->StringGrid1->visualRect(form1->StringGrid1->currentIndex()).isEmpty());
}

TEST_F(GraphWindow, pressClosesAnOpenCellEditorInTheDataArea)
{
    graph();
    form1->StringGrid1->setCurrentIndex(form1->StringGrid1->model()->index(3, 3));
    form1->StringGrid1->edit(form1->StringGrid1->model()->index(3, 3));
    ASSERT_NE(openEditor(form1->StringGrid1), nullptr);
    pressImage(250);
    QCoreApplication::processEvents();
    EXPECT_FALSE(
        form1->StringGrid1->isPersistentEditorOpen(form1->StringGrid1->model()->index(3, 3)));
    EXPECT_EQ(openEditor(form1->StringGrid1), nullptr);
}

TEST_F(GraphWindow, zoomStartsAtThePressedElementAndFullSizeRestores)
{
    graph();
    const QImage first = form2->Image1->picture().copy();

    pressImage(250, Qt::RightButton); // element 2, and the zoom menu opens
    EXPECT_TRUE(form2->PopupMenu1->isVisible());
    form2->PopupMenu1->close();
    zoom("ZoomIN1");
    EXPECT_EQ(form2->model.StartIndex, 2u);
    EXPECT_EQ(form2->model.Scale, 1u);
    EXPECT_EQ(pictureDifference(), "");
    // Element 2, a space of 19 units, now starts at the left edge and is 190 pixels wide.
    EXPECT_EQ(pixel(100, 70), 0x000000u);
    EXPECT_EQ(pixel(189, 70), 0x000000u);
    EXPECT_EQ(pixel(190, 40), 0x000000u);
    EXPECT_EQ(form2->windowTitle(), "Ir Data: Frequency: 38.1 Hz  Approx. Duration: 10ms");

    zoom("ZoomOUT1");
    EXPECT_EQ(form2->model.Scale, 2u);
    zoom("FullSize1");
    EXPECT_EQ(form2->Image1->picture(), first);
}

TEST_F(GraphWindow, graphTwiceGivesTheSamePictureAndEditsWaitForTheNextGraph)
{
    graph();
    const QImage first = form2->Image1->picture().copy();
    const QString caption = form2->windowTitle();
    graph();
    EXPECT_EQ(form2->Image1->picture(), first);
    EXPECT_EQ(form2->windowTitle(), caption);

    form1->StringGrid1->texts()->setText(0, 2, "7e"); // element 2 grows to 126 units
    EXPECT_EQ(form2->Image1->picture(), first);
    pressImage(250); // still located by the old reading
    EXPECT_EQ(currentDataCell(), QPoint(2, 0));
    EXPECT_EQ(form2->Image1->toolTip(), " # 2 data: 13  time: 2ms");

    graph();
    EXPECT_NE(form2->Image1->picture(), first);
    EXPECT_NE(form2->windowTitle(), caption);
}

TEST_F(GraphWindow, closingOnlyHidesAndItKeepsItsPlace)
{
    graph();
    form2->move(40, 50);
    const QPoint place = form2->pos();
    form2->close();
    EXPECT_FALSE(form2->isVisible());
    graph();
    EXPECT_TRUE(form2->isVisible());
    EXPECT_EQ(form2->pos(), place);
}

TEST_F(GraphWindow, hintShowsAfterThePointerRests)
{
    graph();
    form2->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form2));
    pressImage(250);
    QTest::mouseMove(form2->windowHandle(), form2->Image1->mapTo(form2, QPoint(252, 61)));
    QTest::mouseMove(form2->windowHandle(), form2->Image1->mapTo(form2, QPoint(253, 61)));
    QElapsedTimer rested;
    rested.start();
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 3000));
    EXPECT_GE(rested.elapsed(), 450);
    EXPECT_EQ(QToolTip::text(), " # 2 data: 13  time: 2ms");
    EXPECT_EQ(form2->Image1->toolTipDuration(), 2500);

    pressImage(600); // the next press hides it
    EXPECT_FALSE(QToolTip::isVisible());
}

TEST_F(GraphWindow, screenshotOfBothWindows)
{
    graph();
    pressImage(250);
    QDir().mkpath(TAVREL_SCREENSHOT_DIR);
    const QPixmap main = form1->grab();
    const QPixmap graphWindow = form2->grab();
    QImage both(std::max(main.width(), graphWindow.width()), main.height() + graphWindow.height(),
                QImage::Format_RGB32);
    both.fill(Qt::darkGray);
    QPainter painter(&both);
    painter.drawPixmap(0, 0, graphWindow);
    painter.drawPixmap(0, graphWindow.height(), main);
    painter.end();
    EXPECT_TRUE(graphWindow.save(TAVREL_SCREENSHOT_DIR "/graph-window.png"));
    EXPECT_TRUE(both.save(TAVREL_SCREENSHOT_DIR "/both-windows.png"));
}

} // namespace
} // namespace tavrel::test

namespace tavrel::test {
namespace {

TEST_F(GraphWindow, closingTheMainWindowEndsTheRunEvenWithTheGraphOpen)
{
    graph();
    ASSERT_TRUE(form2->isVisible());
    bool timedOut = false;
    QTimer guard; // ends the loop if closing did not
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&timedOut] {
        timedOut = true;
        QCoreApplication::quit();
    });
    guard.start(5000);
    QTimer::singleShot(0, form1.get(), [this] { form1->close(); });
    QCoreApplication::exec();
    EXPECT_FALSE(timedOut);
}

} // namespace
} // namespace tavrel::test
