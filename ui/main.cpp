// Tavrel's entry point: the application, the main window first, then the graph window
// hidden until a "Graph" command; the program ends when the main window closes.
#include "ui/DataArea.h"
#include "ui/GraphWindow.h"
#include "ui/MainWindow.h"
#include "ui/Services.h"
#include "ui/TavrelApplication.h"

#include <exception>

int main(int argc, char** argv)
{
    using namespace tavrel::ui;
    TavrelApplication app(argc, argv);
    DesktopServices services;
    app.setServices(&services);
    try {
        MainWindow mainWindow(services);
        GraphWindow graphWindow(mainWindow.dataArea(), &mainWindow);
        mainWindow.setGraphWindow(&graphWindow);
        mainWindow.show();
        return app.exec();
    } catch (const std::exception& error) {
        app.showException(TavrelApplication::exceptionText(error.what()));
        return 1;
    }
}
