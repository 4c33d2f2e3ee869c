// Tavrel's entry point: the application, the main window first, then the graph window
// hidden until a "Graph" command; the program ends when the main window closes.
#include "ui/Services.h"
#include "ui/TavrelApplication.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <exception>

int main(int argc, char** argv)
{
    using namespace tavrel::ui;
    TavrelApplication app(argc, argv);
    DesktopServices services;
    app.setServices(&services);
    try {
        TForm1 form1(services);
        TForm2 form2(form1, &form1);
        form1.setGraphWindow(&form2);
        form1.show();
        return app.exec();
    } catch (const std::exception& error) {
        app.showException(TavrelApplication::exceptionText(error.what()));
        return 1;
    }
}
