// The start-up floor: a bare Qt program with the main window's three grids at their sizes,
// which prints its peak memory and ends as soon as its window has been exposed and painted.
// Tavrel itself does the same when TAVREL_EXIT_AFTER_FIRST_PAINT is set.
#include "ui/FirstPaintExit.h"
#include "ui/Layout.h"

#include <QApplication>
#include <QTableWidget>

int main(int argc, char** argv)
{
    using namespace tavrel::ui::layout;
    QApplication app(argc, argv);
    QWidget window;
    window.resize(kMainWidth, kMainHeight);
    for (const auto& [rows, columns, at] :
         {std::tuple{1024, 1, kMasterGridRect}, std::tuple{1024, 1, kEditGridRect},
          std::tuple{16, 16, kDataAreaRect}}) {
        auto* grid = new QTableWidget(rows, columns, &window);
        grid->setGeometry(at);
    }
    tavrel::ui::FirstPaintExit exitAfterPaint;
    app.installEventFilter(&exitAfterPaint);
    window.show();
    return app.exec();
}
