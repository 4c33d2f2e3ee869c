// Times what a user feels in the windows, each beside the floor the platform itself sets in
// the same run: start-up against a bare Qt window with three grids of the same sizes, and
// each command against filling the same cells (or drawing the same picture) with fixed texts.
#include "BenchData.h"
#include "FakeServices.h"
#include "ui/DataArea.h"
#include "ui/GraphWindow.h"
#include "ui/Layout.h"
#include "ui/MainWindow.h"
#include "ui/StringGrid.h"
#include "ui/TavrelApplication.h"

#include <QAction>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace {

using namespace tavrel;

// --quick: a few runs only, to show the program works (the test suite runs it so).
int kStartupRuns = 15;
int kCommandRuns = 300;

long peakMemoryKb()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// --- child processes: start, show a window, report, and leave at once ---------------------

int startApp(int argc, char** argv)
{
    ui::TavrelApplication app(argc, argv);
    test::FakeServices services;
    auto* mainWindow = new ui::MainWindow(services);
    auto* graphWindow = new ui::GraphWindow(mainWindow->dataArea(), mainWindow);
    mainWindow->setGraphWindow(graphWindow);
    mainWindow->show();
    if (!QTest::qWaitForWindowExposed(mainWindow))
        return 1;
    mainWindow->repaint();
    std::printf("shown %ld\n", peakMemoryKb());
    std::fflush(stdout);
    _exit(0);
}

QTableWidget* bareGrid(QWidget* parent, int rows, int columns, const QRect& at)
{
    auto* grid = new QTableWidget(rows, columns, parent);
    grid->setGeometry(at);
    return grid;
}

int startBare(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(ui::layout::kMainWidth, ui::layout::kMainHeight);
    bareGrid(&window, 1024, 1, ui::layout::kMasterGridRect);
    bareGrid(&window, 1024, 1, ui::layout::kEditGridRect);
    bareGrid(&window, 16, 16, ui::layout::kDataAreaRect);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    window.repaint();
    std::printf("shown %ld\n", peakMemoryKb());
    std::fflush(stdout);
    _exit(0);
}

// Wall time from spawning `self mode` to its "shown" line, and the child's peak memory.
std::pair<double, long> timeStartup(const char* self, const char* mode)
{
    int out[2];
    if (pipe(out) != 0)
        std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* args[] = {const_cast<char*>(self), const_cast<char*>(mode), nullptr};
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, self, &actions, nullptr, args, environ) != 0)
        std::abort();
    close(out[1]);
    char line[64] = {};
    const ssize_t n = read(out[0], line, sizeof line - 1);
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    long kb = 0;
    if (n <= 0 || std::sscanf(line, "shown %ld", &kb) != 1)
        std::abort();
    return {ms, kb};
}

// --- in-process figures -------------------------------------------------------------------

double medianMs(int runs, const std::function<void(int)>& once)
{
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(runs));
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        once(i);
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
    return times[static_cast<std::size_t>(runs / 2)];
}

struct Row {
    const char* action;
    double ms;
    double floorMs;
    const char* floor;
};

void printRow(const Row& r, double absoluteTargetMs, double ratioTarget)
{
    const double ratio = r.ms / r.floorMs;
    const bool met = r.ms <= absoluteTargetMs && ratio <= ratioTarget;
    std::printf("| %-28s | %8.3f ms | %8.3f ms | %-34s | %5.2f | %s |\n", r.action, r.ms, r.floorMs,
                r.floor, ratio, met ? "met" : "MISSED");
}

std::vector<QString> fixedTexts(std::size_t count, const char* prefix)
{
    std::vector<QString> texts(count);
    for (std::size_t i = 0; i < count; ++i)
        texts[i] =
            QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i % 256, 2, 16, QLatin1Char('0'));
    return texts;
}

int runAll(int argc, char** argv)
{
    const char* self = argv[0];
    std::printf("| %-28s | %11s | %11s | %-34s | %5s | %s |\n", "action", "Tavrel", "floor",
                "floor is", "ratio", "target");
    std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(30, '-').c_str(), std::string(13, '-').c_str(),
                std::string(13, '-').c_str(), std::string(36, '-').c_str(),
                std::string(7, '-').c_str(), std::string(8, '-').c_str());

    // Start-up: alternate the two so drift in the machine's load falls on both alike.
    std::vector<double> app, bare;
    long appKb = 0, bareKb = 0;
    for (int i = 0; i < kStartupRuns; ++i) {
        auto [a, akb] = timeStartup(self, "--startup-app");
        auto [b, bkb] = timeStartup(self, "--startup-bare");
        app.push_back(a);
        bare.push_back(b);
        appKb = std::max(appKb, akb);
        bareKb = std::max(bareKb, bkb);
    }
    std::sort(app.begin(), app.end());
    std::sort(bare.begin(), bare.end());
    const double appMs = app[app.size() / 2], bareMs = bare[bare.size() / 2];
    std::printf("| %-28s | %8.1f ms | %8.1f ms | %-34s | %5.2f | %s |\n",
                "start-up to window shown", appMs, bareMs, "bare window, three grids",
                appMs / bareMs, appMs / bareMs <= 1.3 ? "met" : "MISSED");

    ui::TavrelApplication application(argc, argv);
    test::FakeServices services;
    ui::MainWindow mainWindow(services);
    ui::GraphWindow graphWindow(mainWindow.dataArea(), &mainWindow);
    mainWindow.setGraphWindow(&graphWindow);
    mainWindow.show();
    if (!QTest::qWaitForWindowExposed(&mainWindow))
        return 1;
    auto* masterGrid = mainWindow.findChild<ui::StringGrid*>(QStringLiteral("StringGrid2"));
    auto* editGrid = mainWindow.findChild<ui::StringGrid*>(QStringLiteral("StringGrid3"));
    ui::DataArea* dataArea = &mainWindow.dataArea();
    auto* image = graphWindow.findChild<QWidget*>(QStringLiteral("Image1"));

    NameList names;
    const auto library = bench::fullLibrary(names);
    const std::string file =
        (std::filesystem::temp_directory_path() / "tavrel-window-bench.lir").string();
    if (saveFile(*library, file, names))
        return 1;
    auto* open = mainWindow.findChild<QAction*>(QStringLiteral("Open1"));
    const double openMs = medianMs(kCommandRuns, [&](int) {
        services.fileAnswers.push_back(QString::fromStdString(file));
        open->trigger();
        masterGrid->viewport()->repaint();
    });
    const auto nameTexts = fixedTexts(kRecordCount, "Living room TV ");
    const double openFloor = medianMs(kCommandRuns, [&](int) {
        masterGrid->texts()->setColumn(0, nameTexts);
        masterGrid->viewport()->repaint();
    });
    printRow({"Open of a full library", openMs, openFloor, "1024 fixed names into the grid"}, 2.0,
             2.0);

    const auto cellsA = fixedTexts(256, "");
    const auto cellsB = fixedTexts(256, "1");
    const double cellFloor = medianMs(kCommandRuns, [&](int i) {
        dataArea->texts()->setAll(i % 2 ? cellsA : cellsB);
        dataArea->viewport()->repaint();
    });

    for (std::size_t i = 0; i < kRecordCount; ++i)
        mainWindow.editLibrary().records[i] = library->records[i];
    const QPoint rowA = editGrid->visualRect(editGrid->model()->index(3, 0)).center();
    const QPoint rowB = editGrid->visualRect(editGrid->model()->index(4, 0)).center();
    const double clickMs = medianMs(kCommandRuns, [&](int i) {
        QTest::mouseClick(editGrid->viewport(), Qt::LeftButton, {}, i % 2 ? rowA : rowB);
        dataArea->viewport()->repaint();
    });
    printRow(
        {"left press on an edit row", clickMs, cellFloor, "256 fixed cells into the data area"},
        2.0, 2.0);

    mainWindow.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))
        ->setPlainText(QString::fromStdString(bench::kNecCode));
    auto* convertButton = mainWindow.findChild<QPushButton*>(QStringLiteral("Button1"));
    const double convertMs = medianMs(kCommandRuns, [&](int) {
        convertButton->click();
        dataArea->viewport()->repaint();
    });
    printRow(
        {"Convert of a typical code", convertMs, cellFloor, "256 fixed cells into the data area"},
        2.0, 2.0);

    // Outsized input must not freeze the window: a megabyte of text in the Pronto box and on
    // the clipboard, and a 1 GiB sparse file opened as a library.
    QString huge = QString::fromStdString(bench::kNecCode);
    while (huge.size() < 1'000'000)
        huge += QStringLiteral(" 0015 0016");
    auto* prontoBox = mainWindow.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    prontoBox->setPlainText(huge);
    const int hugeRuns = std::max(3, kCommandRuns / 30);
    const double hugeConvertMs = medianMs(hugeRuns, [&](int) {
        convertButton->click();
        dataArea->viewport()->repaint();
    });
    printRow({"Convert of a 1 MB text", hugeConvertMs, cellFloor, "256 fixed cells"}, 200.0, 1e9);
    prontoBox->clear();
    auto* paste = mainWindow.findChild<QAction*>(QStringLiteral("PastefromClipboard1"));
    services.clipboard = huge;
    const double hugePasteMs = medianMs(hugeRuns, [&](int) {
        paste->trigger();
        dataArea->viewport()->repaint();
    });
    printRow({"Paste of a 1 MB clipboard", hugePasteMs, cellFloor, "256 fixed cells"}, 200.0, 1e9);
    const std::string sparse =
        (std::filesystem::temp_directory_path() / "tavrel-window-bench-sparse.lir").string();
    if (saveFile(*library, sparse, names))
        return 1;
    std::filesystem::resize_file(sparse, 1ull << 30);
    const double sparseMs = medianMs(hugeRuns, [&](int) {
        services.fileAnswers.push_back(QString::fromStdString(sparse));
        open->trigger();
        masterGrid->viewport()->repaint();
    });
    std::filesystem::remove(sparse);
    printRow({"Open of a 1 GiB file", sparseMs, openFloor, "1024 fixed names into the grid"},
             1000.0, 1e9);

    auto* graph = mainWindow.findChild<QAction*>(QStringLiteral("Graph1"));
    graph->trigger();
    const int lines = static_cast<int>(graphWindow.waveform().drawGraph().size());
    const double graphMs = medianMs(kCommandRuns, [&](int) {
        graph->trigger();
        image->repaint();
    });
    QImage canvas(image->size(), QImage::Format_RGB32);
    const double graphFloor = medianMs(kCommandRuns, [&](int) {
        QPainter painter(&canvas);
        painter.fillRect(canvas.rect(), Qt::white);
        for (int k = 0; k < lines; ++k)
            painter.drawLine(k, 10, k, 70);
        painter.end();
        image->repaint();
    });
    printRow({"Graph until drawn", graphMs, graphFloor, "fixed picture of as many lines"}, 2.0,
             2.0);

    std::printf(
        "\npeak memory at start-up: Tavrel %.1f MB, bare window %.1f MB (target 40 MB: %s)\n",
        static_cast<double>(appKb) / 1024.0, static_cast<double>(bareKb) / 1024.0,
        appKb <= 40 * 1024 ? "met" : "MISSED");
    std::filesystem::remove(file);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", TAVREL_OFFSCREEN, 0);
    if (argc > 1 && std::strcmp(argv[1], "--startup-app") == 0)
        return startApp(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--startup-bare") == 0)
        return startBare(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--quick") == 0) {
        kStartupRuns = 2;
        kCommandRuns = 5;
    }
    return runAll(argc, argv);
}
