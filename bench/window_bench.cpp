// Times what a user feels in the windows against an honest floor: the same Qt work without
// Tavrel, run in the same process, paired and interleaved (A B A B ...), each run until its
// last paint is done. Reports the median of each, the median ratio and its spread.
// Modes: (none) start-up (spawning tavrel and the bare floor program), the memory of a session
// and the commands; --commands (the commands alone, for profiling); --session-app /
// --session-floor (peak memory of a realistic session, run as a child each); --quick (a few
// pairs of everything, for the test suite).
#include "BenchData.h"
#include "FakeServices.h"
#include "graph/Waveform.h"
#include "ui/DataArea.h"
#include "ui/GraphWindow.h"
#include "ui/Layout.h"
#include "ui/MainWindow.h"
#include "ui/Services.h"
#include "ui/StringGrid.h"
#include "ui/TavrelApplication.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace {

using namespace tavrel;
using namespace tavrel::ui::layout;

int gPairs = 120;
int gStartupPairs = 80;
int gCycles = 1000;
bool gFailed = false;

// --- measuring --------------------------------------------------------------------------

// Counts the paint events the application delivers.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

PaintCounter* gCounter = nullptr;

// Lets every pending update paint and flush, without sleeping.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void waitExposed(QWidget& window)
{
    QElapsedTimer limit;
    limit.start();
    while ((window.windowHandle() == nullptr || !window.windowHandle()->isExposed()) &&
           limit.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    settle();
}

// Milliseconds from `action` until all it caused has painted; a command that paints nothing
// measures nothing, and fails the benchmark.
double timed(const char* what, const std::function<void()>& action)
{
    const int before = gCounter->paints;
    QElapsedTimer timer;
    timer.start();
    action();
    settle();
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (gCounter->paints == before) {
        std::fprintf(stderr, "%s painted nothing\n", what);
        gFailed = true;
    }
    return ms;
}

struct Pairs {
    std::vector<double> a, b, ratio;
};

double quantile(std::vector<double> values, double q)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1))];
}

Pairs paired(int count, const std::function<double(int)>& a, const std::function<double(int)>& b)
{
    Pairs out;
    for (int i = 0; i < count; ++i) {
        out.a.push_back(a(i));
        out.b.push_back(b(i));
        out.ratio.push_back(out.a.back() / out.b.back());
    }
    return out;
}

void printHeader(const char* platform)
{
    std::printf("\n%s\n\n| %-30s | %10s | %10s | %-36s | %6s | %-13s | %-9s |\n", platform, "what",
                "Tavrel", "floor", "floor is", "ratio", "spread", "target");
    std::printf("|%s|%s|%s|%s|%s|%s|%s|\n", std::string(32, '-').c_str(),
                std::string(12, '-').c_str(), std::string(12, '-').c_str(),
                std::string(38, '-').c_str(), std::string(8, '-').c_str(),
                std::string(15, '-').c_str(), std::string(11, '-').c_str());
}

bool gUnderX = false;

enum class Target { Everywhere, UnderX }; // where a row's target applies

void printRow(const char* what, const Pairs& p, const char* floor, double target,
              Target where = Target::Everywhere, const char* unit = "ms")
{
    const double ratio = quantile(p.ratio, 0.5);
    const char* verdict = where == Target::UnderX && !gUnderX ? "(X only)"
                          : ratio <= target                   ? "met"
                                                              : "MISSED";
    std::printf("| %-30s | %7.3f %s | %7.3f %s | %-36s | %6.2f | %5.2f to %5.2f | <= %4.2f %s |\n",
                what, quantile(p.a, 0.5), unit, quantile(p.b, 0.5), unit, floor, ratio,
                quantile(p.ratio, 0.25), quantile(p.ratio, 0.75), target, verdict);
}

long currentRssKb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long peakRssKb()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// --- the floors -------------------------------------------------------------------------

// A bare window of the graph window's size whose picture is drawn with plain QPainter calls:
// the same white rectangle and the same lines as the trace.
class BareGraph : public QWidget {
public:
    DrawSteps steps;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QPoint at;
        for (const DrawStep& step : steps) {
            if (step.kind == DrawStep::Kind::FillRect)
                painter.fillRect(QRect(kGraphPanelRect.topLeft() + kGraphImageRect.topLeft(),
                                       QSize(step.x2 - step.x, step.y2 - step.y)),
                                 Qt::white);
            else if (step.kind == DrawStep::Kind::MoveTo)
                at = {step.x, step.y};
            else if (step.kind == DrawStep::Kind::LineTo) {
                const QPoint to(step.x, step.y);
                const QPoint origin = kGraphPanelRect.topLeft() + kGraphImageRect.topLeft();
                painter.drawLine(origin + at, origin + to);
                at = to;
            }
        }
    }
};

std::vector<QString> fixedTexts(std::size_t count, const char* prefix)
{
    std::vector<QString> texts(count);
    for (std::size_t i = 0; i < count; ++i)
        texts[i] =
            QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i % 256, 2, 16, QLatin1Char('0'));
    return texts;
}

// Answers the next file dialog that opens with `file`, as a user picking it would.
void answerDialog(const std::function<QFileDialog*()>& dialog, const QString& file)
{
    QTimer::singleShot(0, [dialog, file] {
        QFileDialog* shown = dialog();
        // As a pick from the list: a name chosen from code while the name field has the
        // keyboard would not reach the field.
        shown->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->clearFocus();
        shown->selectFile(file);
        QMetaObject::invokeMethod(shown, "accept");
    });
}

// A bare grid laid out as one of Tavrel's: the same place, rows and columns of the same
// sizes, so it paints the same number of cells.
QTableWidget* bareGrid(QWidget* parent, int rows, int columns, const QRect& at)
{
    auto* grid = new QTableWidget(rows, columns, parent);
    grid->setGeometry(at);
    grid->horizontalHeader()->hide();
    const bool library = columns == 1;
    grid->verticalHeader()->setVisible(library);
    grid->verticalHeader()->setMinimumSectionSize(1);
    grid->verticalHeader()->setDefaultSectionSize(library ? kLibraryRowHeight : kDataRowHeight);
    if (library) {
        grid->verticalHeader()->setFixedWidth(kLabelColumnWidth);
        grid->setColumnWidth(0, kNameColumnWidth);
    } else {
        grid->horizontalHeader()->setDefaultSectionSize(kDataColumnWidth);
    }
    return grid;
}

// The floor's main window: the same three grids as plain Qt widgets in a bare window of
// the same size, shown, and a bare file dialog built once, as Tavrel's is.
struct BareMain {
    QWidget window;
    QTableWidget* master = bareGrid(&window, 1024, 1, kMasterGridRect);
    QTableWidget* edit = bareGrid(&window, 1024, 1, kEditGridRect);
    QTableWidget* data = bareGrid(&window, 16, 16, kDataAreaRect);
    QFileDialog dialog{&window};

    BareMain()
    {
        window.resize(kMainWidth, kMainHeight);
        window.show();
        waitExposed(window);
        dialog.setOptions(QFileDialog::DontUseNativeDialog);
        dialog.setNameFilters(
            {QStringLiteral("Ir Files (*.lir)"), QStringLiteral("All files (*)")});
    }
};

// The program's two windows with the real desktop services, the main window shown.
struct Tavrel {
    ui::DesktopServices services;
    ui::MainWindow main{services};
    ui::GraphWindow graph{&main};

    Tavrel()
    {
        main.setGraphWindow(&graph);
        main.show();
        waitExposed(main);
    }
    template <typename Widget>
    Widget* control(const char* objectName)
    {
        return main.findChild<Widget*>(QString::fromLatin1(objectName));
    }
};

// --- commands ---------------------------------------------------------------------------

int runCommands(const char* platform)
{
    NameList names;
    const auto library = bench::fullLibrary(names);
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("tavrel-window-bench-" + std::to_string(getpid()) + ".lir"))
                                 .string();
    if (saveFile(*library, file, names))
        return 1;
    const QString fileName = QString::fromStdString(file);

    Tavrel tavrel;
    ui::DesktopServices& services = tavrel.services;
    ui::MainWindow& mainWindow = tavrel.main;
    ui::GraphWindow& graphWindow = tavrel.graph;
    auto* editGrid = tavrel.control<ui::StringGrid>("editGrid");
    auto* prontoBox = &tavrel.main.prontoBox();
    auto* convert = tavrel.control<QPushButton>("convertButton");
    auto* openMaster = tavrel.control<QAction>("openMaster");
    auto* graph = tavrel.control<QAction>("showGraph");

    BareMain bare;
    QTableWidget* bareMaster = bare.master;
    QTableWidget* bareData = bare.data;
    QFileDialog& bareDialog = bare.dialog;

    printHeader(platform);

    // Open through the dialog, to the 1024 names painted; the floor shows a bare dialog,
    // picks the same file and puts 1024 fixed names into a bare grid.
    const auto nameTexts = fixedTexts(kRecordCount, "Living room TV ");
    printRow("Open through the file dialog",
             paired(
                 gPairs,
                 [&](int) {
                     return timed("Open", [&] {
                         answerDialog([&] { return services.fileDialog(); }, fileName);
                         openMaster->trigger();
                     });
                 },
                 [&](int) {
                     return timed("bare dialog", [&] {
                         answerDialog([&] { return &bareDialog; }, fileName);
                         bareDialog.setDirectory(QFileInfo(fileName).absolutePath());
                         bareDialog.exec();
                         for (int row = 0; row < 1024; ++row)
                             bareMaster->setItem(
                                 row, 0,
                                 new QTableWidgetItem(nameTexts[static_cast<std::size_t>(row)]));
                     });
                 }),
             "bare QFileDialog, 1024 names into a grid", 1.1);

    // A press on an edit row and Convert, to the 256 cells painted; the floor sets 256 fixed
    // texts into a bare 16 x 16 grid.
    for (std::size_t i = 0; i < kRecordCount; ++i)
        mainWindow.editDocument().putBlock(i, library->records[i]);
    const QPoint rowA = editGrid->visualRect(editGrid->model()->index(3, 0)).center();
    const QPoint rowB = editGrid->visualRect(editGrid->model()->index(4, 0)).center();
    const auto cellsA = fixedTexts(256, "");
    const auto cellsB = fixedTexts(256, "1");
    auto fillBare = [&](int i) {
        return timed("bare cells", [&] {
            const auto& texts = i % 2 ? cellsA : cellsB;
            for (int k = 0; k < 256; ++k)
                bareData->setItem(k / 16, k % 16,
                                  new QTableWidgetItem(texts[static_cast<std::size_t>(k)]));
        });
    };
    printRow("left press on an edit row",
             paired(
                 gPairs,
                 [&](int i) {
                     return timed("row press", [&] {
                         QTest::mouseClick(editGrid->viewport(), Qt::LeftButton, {},
                                           i % 2 ? rowA : rowB);
                     });
                 },
                 fillBare),
             "256 fixed texts into a bare grid", 1.2, Target::UnderX);

    const QString codes[] = {QString::fromStdString(bench::kNecCode),
                             QStringLiteral("0000 006D 0002 0000 0060 0020 0010 0100")};
    printRow("Convert of a typical code",
             paired(
                 gPairs,
                 [&](int i) {
                     prontoBox->setPlainText(codes[i % 2]);
                     settle();
                     return timed("Convert", [&] { convert->click(); });
                 },
                 fillBare),
             "256 fixed texts into a bare grid", 1.2, Target::UnderX);

    // Graph with the window already shown, to the picture painted; the floor paints the same
    // picture with plain QPainter lines on a bare window of the graph window's size.
    prontoBox->setPlainText(codes[0]);
    convert->click();
    graph->trigger();
    waitExposed(graphWindow);
    BareGraph bareGraph;
    bareGraph.resize(graphWindow.size());
    bareGraph.steps = graphWindow.waveform().drawGraph();
    bareGraph.show();
    waitExposed(bareGraph);
    printRow("Graph, window already shown",
             paired(
                 gPairs, [&](int) { return timed("Graph", [&] { graph->trigger(); }); },
                 [&](int) { return timed("bare graph", [&] { bareGraph.update(); }); }),
             "same picture, plain QPainter lines", 1.2, Target::UnderX);

    // The first Graph, which shows a new graph window; the floor shows a new bare window of
    // the same size and paints the same picture.
    printRow("first Graph (window first shown)",
             paired(
                 std::max(10, gPairs / 4),
                 [&](int) {
                     auto* fresh = new ui::GraphWindow(&mainWindow);
                     mainWindow.setGraphWindow(fresh);
                     const double ms = timed("first Graph", [&] {
                         graph->trigger();
                         waitExposed(*fresh);
                     });
                     delete fresh;
                     return ms;
                 },
                 [&](int) {
                     auto* fresh = new BareGraph;
                     fresh->steps = bareGraph.steps;
                     fresh->resize(graphWindow.size());
                     const double ms = timed("first bare show", [&] {
                         fresh->show();
                         waitExposed(*fresh);
                     });
                     delete fresh;
                     return ms;
                 }),
             "new bare window, same size and picture", 1.2, Target::UnderX);
    mainWindow.setGraphWindow(&graphWindow);
    std::filesystem::remove(file);
    return 0;
}

// --- start-up ---------------------------------------------------------------------------

// Wall time from spawning `program` to its "shown" line, and its peak memory then.
std::pair<double, long> timeStartup(const std::string& program, bool app)
{
    int out[2];
    if (pipe(out) != 0)
        std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e)
        environment.emplace_back(*e);
    if (app)
        environment.emplace_back("TAVREL_EXIT_AFTER_FIRST_PAINT=1");
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    char* args[] = {const_cast<char*>(program.c_str()), nullptr};
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, args, envp.data()) != 0)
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
    if (n <= 0 || std::sscanf(line, "shown %ld", &kb) != 1) {
        std::fprintf(stderr, "%s did not report its first paint\n", program.c_str());
        std::exit(1);
    }
    return {ms, kb};
}

int runStartup(const std::string& folder, const char* platform)
{
    const std::string app = folder + "/../ui/tavrel";
    const std::string floor = folder + "/tavrel_startup_floor";
    printHeader(platform);
    Pairs kb;
    const Pairs ms = paired(
        gStartupPairs,
        [&](int) {
            auto [t, k] = timeStartup(app, true);
            kb.a.push_back(static_cast<double>(k) / 1024);
            return t;
        },
        [&](int) {
            auto [t, k] = timeStartup(floor, false);
            kb.b.push_back(static_cast<double>(k) / 1024);
            return t;
        });
    printRow("start-up to first paint", ms, "bare program, three grids", 1.0);
    for (std::size_t i = 0; i < kb.a.size(); ++i)
        kb.ratio.push_back(kb.a[i] / kb.b[i]);
    printRow("peak memory at start-up", kb, "bare program, three grids", 1.05, Target::Everywhere,
             "MiB");
    return 0;
}

// --- memory across a session --------------------------------------------------------------

// Start, two Opens through the dialog, Graph, many Convert and Graph, Save As: the peak
// memory, and how much the resident set grew across the cycles (it must not).
int runSession(bool app)
{
    NameList names;
    const auto library = bench::fullLibrary(names);
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("tavrel-session-" + std::to_string(getpid()) + ".lir"))
                                 .string();
    const std::string saved = file + ".saved";
    if (saveFile(*library, file, names))
        return 1;
    const QString fileName = QString::fromStdString(file);
    long before = 0, after = 0;
    if (app) {
        Tavrel tavrel;
        for (const char* open : {"openMaster", "openEdit"}) {
            answerDialog([&] { return tavrel.services.fileDialog(); }, fileName);
            tavrel.control<QAction>(open)->trigger();
        }
        auto* prontoBox = &tavrel.main.prontoBox();
        auto* convert = tavrel.control<QPushButton>("convertButton");
        auto* graph = tavrel.control<QAction>("showGraph");
        const QString codes[] = {QString::fromStdString(bench::kNecCode),
                                 QString::fromStdString(bench::longCode())};
        for (int i = 0; i < gCycles + 100; ++i) {
            if (i == 100)
                before = currentRssKb();
            prontoBox->setPlainText(codes[i % 2]);
            convert->click();
            graph->trigger();
            settle();
        }
        after = currentRssKb();
        answerDialog([&] { return tavrel.services.fileDialog(); }, QString::fromStdString(saved));
        tavrel.control<QAction>("saveEditAs")->trigger();
        settle();
    } else {
        BareMain bare;
        QFileDialog& dialog = bare.dialog;
        QTableWidget* data = bare.data;
        for (QTableWidget* grid : {bare.master, bare.edit}) {
            answerDialog([&] { return &dialog; }, fileName);
            dialog.exec();
            for (int row = 0; row < 1024; ++row)
                grid->setItem(row, 0,
                              new QTableWidgetItem(
                                  QString::fromStdString(names[static_cast<std::size_t>(row)])));
        }
        BareGraph graph;
        graph.resize(kGraphWidth, kGraphHeight);
        graph.show();
        waitExposed(graph);
        for (int i = 0; i < gCycles + 100; ++i) {
            if (i == 100)
                before = currentRssKb();
            for (int k = 0; k < 256; ++k)
                data->setItem(k / 16, k % 16,
                              new QTableWidgetItem(QString::number((i + k) % 256, 16)));
            graph.update();
            settle();
        }
        after = currentRssKb();
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        answerDialog([&] { return &dialog; }, QString::fromStdString(saved));
        dialog.exec();
    }
    std::printf("session %ld %ld\n", peakRssKb(), after - before);
    std::filesystem::remove(file);
    std::filesystem::remove(saved);
    return 0;
}

std::pair<long, long> sessionOf(const char* self, const char* mode)
{
    const std::string command = std::string(self) + " " + mode;
    FILE* child = popen(command.c_str(), "r");
    char line[128] = {};
    long peak = 0, growth = 0;
    while (child != nullptr && std::fgets(line, sizeof line, child) != nullptr)
        std::sscanf(line, "session %ld %ld", &peak, &growth);
    if (child == nullptr || pclose(child) != 0 || peak == 0) {
        std::fprintf(stderr, "%s failed\n", mode);
        std::exit(1);
    }
    return {peak, growth};
}

int runMemory(const char* self, const char* platform)
{
    const auto [appPeak, appGrowth] = sessionOf(self, "--session-app");
    const auto [floorPeak, floorGrowth] = sessionOf(self, "--session-floor");
    const double ratio = static_cast<double>(appPeak) / static_cast<double>(floorPeak);
    std::printf("\n%s: peak memory after a session (two Opens, Graph, %d Convert and Graph, "
                "Save As): Tavrel %.1f MiB, floor %.1f MiB, ratio %.2f (target <= 1.05: %s); "
                "growth across the cycles: Tavrel %ld KiB, floor %ld KiB\n",
                platform, gCycles, static_cast<double>(appPeak) / 1024,
                static_cast<double>(floorPeak) / 1024, ratio, ratio <= 1.05 ? "met" : "MISSED",
                appGrowth, floorGrowth);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    const bool quick = mode == "--quick";
    if (quick) {
        gPairs = 4;
        gStartupPairs = 2;
        gCycles = 20;
    }
    if (mode == "--session-app" || mode == "--session-floor") {
        gCycles = std::getenv("TAVREL_BENCH_QUICK") != nullptr ? 20 : gCycles;
        ui::TavrelApplication app(argc, argv);
        gCounter = new PaintCounter;
        return runSession(mode == "--session-app");
    }
    const char* platform = std::getenv("QT_QPA_PLATFORM") != nullptr &&
                                   std::strncmp(std::getenv("QT_QPA_PLATFORM"), "offscreen", 9) == 0
                               ? "offscreen"
                               : "X server (xcb)";
    gUnderX = std::strcmp(platform, "offscreen") != 0;
    const std::string folder = std::filesystem::path(argv[0]).parent_path().string();
    if (mode != "--commands" && runStartup(folder.empty() ? "." : folder, platform) != 0)
        return 1;
    if (quick)
        setenv("TAVREL_BENCH_QUICK", "1", 1);
    if (mode != "--commands" && runMemory(argv[0], platform) != 0)
        return 1;
    ui::TavrelApplication app(argc, argv);
    PaintCounter counter;
    gCounter = &counter;
    app.installEventFilter(&counter);
    const int status = runCommands(platform);
    return status != 0 || gFailed ? 1 : 0;
}
