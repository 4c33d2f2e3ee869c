// Pictures of the windows for a person to look at (`make screenshots`): the main window with
// a converted code, the graph window after a press, and both together, as PNG files in the
// folder given on the command line.
#include "FakeServices.h"
#include "ui/DataArea.h"
#include "ui/GraphWindow.h"
#include "ui/MainWindow.h"
#include "ui/TavrelApplication.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    using namespace tavrel;
    ::setenv("QT_QPA_PLATFORM", TAVREL_OFFSCREEN, 0);
    ui::TavrelApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);

    test::FakeServices services;
    ui::MainWindow mainWindow(services);
    ui::GraphWindow graphWindow(&mainWindow);
    mainWindow.setGraphWindow(&graphWindow);
    mainWindow.show();
    if (!QTest::qWaitForWindowExposed(&mainWindow))
        return 1;

    mainWindow.prontoBox().setPlainText(QStringLiteral("0000 006D 0002 0000 0060 0020 0010 0100"));
    mainWindow.findChild<QPushButton*>(QStringLiteral("convertButton"))->click();
    mainWindow.findChild<QAction*>(QStringLiteral("showGraph"))->trigger();
    if (!QTest::qWaitForWindowExposed(&graphWindow))
        return 1;
    auto* image = graphWindow.findChild<QWidget*>(QStringLiteral("graphImage"));
    QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(250, 60));

    const QPixmap main = mainWindow.grab();
    const QPixmap graph = graphWindow.grab();
    QImage both(std::max(main.width(), graph.width()), main.height() + graph.height(),
                QImage::Format_RGB32);
    both.fill(Qt::darkGray);
    QPainter painter(&both);
    painter.drawPixmap(0, 0, graph);
    painter.drawPixmap(0, graph.height(), main);
    painter.end();

    const bool saved = main.save(folder + QStringLiteral("/main-window.png")) &&
                       graph.save(folder + QStringLiteral("/graph-window.png")) &&
                       both.save(folder + QStringLiteral("/both-windows.png"));
    std::printf("%s %s\n", saved ? "screenshots in" : "could not write screenshots to",
                qPrintable(folder));
    return saved ? 0 : 1;
}
