// Tavrel's entry point: the command line first, then the application and the main window;
// the graph window is made at the first "Graph" command. The program ends when the main
// window closes.
#include "ui/CommandLine.h"
#include "ui/DataArea.h"
#include "ui/FirstPaintExit.h"
#include "ui/MainWindow.h"
#include "ui/Services.h"
#include "ui/TavrelApplication.h"
#include "ui/WindowIcon.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    using namespace tavrel::ui;
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const StartRequest request = parseCommandLine(arguments);
    if (request.exitStatus) {
        std::fputs(request.output.toLocal8Bit().constData(),
                   request.outputIsError ? stderr : stdout);
        return *request.exitStatus;
    }

    TavrelApplication app(argc, argv);
    // For the start-up benchmark: report and end once the main window has first painted.
    const bool exitAfterFirstPaint = qEnvironmentVariableIsSet("TAVREL_EXIT_AFTER_FIRST_PAINT");
    TavrelApplication::setWindowIcon(windowIcon());
    DesktopServices services;
    app.setServices(&services);
    try {
        MainWindow mainWindow(services);
        mainWindow.makeGraphWindowWhenNeeded();
        if (exitAfterFirstPaint)
            app.installEventFilter(new FirstPaintExit(&mainWindow));
        mainWindow.show();
        if (!request.masterFile.isEmpty())
            mainWindow.openMasterFile(request.masterFile);
        if (!request.editFile.isEmpty())
            mainWindow.openEditFile(request.editFile);
        return app.exec();
    } catch (const std::exception& error) {
        app.showException(TavrelApplication::exceptionText(error.what()));
        return 1;
    }
}
