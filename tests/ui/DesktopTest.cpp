// Tavrel on a Linux desktop: shortcuts, menus from the keyboard, the command line, where the
// file dialogs open, and names for screen readers.
#include "GuiFixture.h"
#include "library/CodeLibrary.h"
#include "ui/CommandLine.h"
#include "ui/WindowIcon.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFileDialog>
#include <QIcon>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

namespace tavrel::test {
namespace {

class Desktop : public GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        mainWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow.get()));
    }

    std::string writeLibrary(const std::string& name, const std::string& firstName)
    {
        auto library = std::make_unique<CodeLibrary>();
        NameList names;
        names[0] = firstName;
        EXPECT_FALSE(saveFile(*library, dir.file(name), names));
        return dir.file(name);
    }
};

TEST_F(Desktop, eachShortcutTriggersItsMenuEntry_andIsShownBesideIt)
{
    const std::vector<std::pair<const char*, QKeySequence>> shortcuts = {
        {"openEdit", QKeySequence("Ctrl+O")},
        {"openMaster", QKeySequence("Ctrl+Shift+O")},
        {"saveEdit", QKeySequence("Ctrl+S")},
        {"saveEditAs", QKeySequence("Ctrl+Shift+S")},
        {"showGraph", QKeySequence("Ctrl+G")},
        {"copyDataArea", QKeySequence("Ctrl+Shift+C")},
        {"pasteDataArea", QKeySequence("Ctrl+Shift+V")},
        {"importCodes", QKeySequence("Ctrl+I")},
        {"exportCodes", QKeySequence("Ctrl+E")},
        {"pasteFromMaster", QKeySequence("Ctrl+M")},
        {"pasteFromDataArea", QKeySequence("Ctrl+D")},
        {"newEdit", QKeySequence("Ctrl+N")},
        {"findNext", QKeySequence("F3")},
        {"findPrevious", QKeySequence("Shift+F3")},
    };
    for (const auto& [name, keys] : shortcuts) {
        auto* action = mainWindow->findChild<QAction*>(name);
        ASSERT_NE(action, nullptr) << name;
        EXPECT_EQ(action->shortcut(), keys) << name;
        QSignalSpy triggered(action, &QAction::triggered);
        dataArea()->setFocus();
        QTest::keySequence(mainWindow->windowHandle(), keys);
        EXPECT_EQ(triggered.count(), 1) << name;
        services.fileAnswers.clear();
        graphWindow->hide();
        mainWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow.get()));
    }
    // Every entry of every menu has an access letter, unique within its menu.
    mainWindow->contextMenus();
    const QList<QMenu*> menus = mainWindow->findChildren<QMenu*>();
    EXPECT_EQ(menus.size(), 5); // the three grids', Copy as and the graph window's zoom
    for (QMenu* menu : menus) {
        QString letters;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            const auto at = action->text().indexOf('&');
            ASSERT_GE(at, 0) << action->text().toStdString();
            const QChar letter = action->text().at(at + 1).toLower();
            EXPECT_FALSE(letters.contains(letter)) << action->text().toStdString();
            letters += letter;
        }
    }
    // The edit grid's Graph shows the same key; the window has one action for it.
    EXPECT_EQ(mainWindow->findChild<QAction*>("showGraphFromEditGrid")->shortcut(),
              QKeySequence("Ctrl+G"));
}

TEST_F(Desktop, ctrlReturnConvertsWhileTypingTheCode)
{
    prontoBox()->setFocus();
    QTest::keyClicks(prontoBox(), "0000 006D 0002 0000 0060 0020 0010 0100");
    QTest::keyClick(prontoBox(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(dataRow(0)[1], "c1");
    EXPECT_EQ(prontoBox()->toPlainText(), "0000 006D 0002 0000 0060 0020 0010 0100");
}

TEST_F(Desktop, zoomKeysInTheGraphWindow)
{
    prontoBox()->setPlainText("0000 006D 0002 0000 0060 0020 0010 0100");
    QTest::mouseClick(convertButton(), Qt::LeftButton);
    trigger("showGraph");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(graphWindow));
    graphWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(graphWindow));
    const std::uint32_t full = graphWindow->waveform().scale();
    QTest::keySequence(graphWindow->windowHandle(), QKeySequence("Ctrl+-"));
    EXPECT_EQ(graphWindow->waveform().scale(), full * 2);
    QTest::keySequence(graphWindow->windowHandle(), QKeySequence("Ctrl+="));
    EXPECT_EQ(graphWindow->waveform().scale(), full);
    QTest::keySequence(graphWindow->windowHandle(), QKeySequence("Ctrl+0"));
    EXPECT_EQ(graphWindow->waveform().scale(), full);
    EXPECT_EQ(graphWindow->findChild<QAction*>("zoomOut")->shortcut(), QKeySequence("Ctrl+-"));
}

TEST_F(Desktop, shiftF10OpensTheFocusedGridsMenu)
{
    for (const auto& [grid, menu] :
         {std::pair{editGrid(), "editMenu"}, std::pair{masterGrid(), "masterMenu"},
          std::pair<ui::StringGrid*, const char*>{dataArea(), "dataMenu"}}) {
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_F10, Qt::ShiftModifier);
        EXPECT_TRUE(this->menu(menu)->isVisible()) << menu;
        this->menu(menu)->close();
    }
}

TEST_F(Desktop, fileDialogsOpenWhereTheLastLibraryWas)
{
    std::filesystem::create_directory(dir.path() / "remotes");
    const std::string library = writeLibrary("remotes/tv.lir", "Power");
    trigger("openEdit"); // nothing opened yet: the working folder
    services.fileAnswers.push_back(QString::fromStdString(library));
    trigger("openMaster");
    trigger("saveEditAs");
    services.fileAnswers.push_back(path("saved.lir"));
    trigger("saveEditAs");
    trigger("importCodes");
    EXPECT_EQ(services.dialogFolders,
              (QStringList{"", "", QString::fromStdString((dir.path() / "remotes").string()),
                           QString::fromStdString((dir.path() / "remotes").string()),
                           QString::fromStdString(dir.path().string())}));
}

TEST_F(Desktop, libraryFilesFromTheCommandLineOpenAsOpenWould)
{
    EXPECT_TRUE(mainWindow->openEditFile(QString::fromStdString(writeLibrary("edit.lir", "Mute"))));
    EXPECT_EQ(cell(editGrid(), 0), "Mute");
    EXPECT_TRUE(captionBar("editCaption")->text().endsWith("edit.lir"));
    EXPECT_FALSE(mainWindow->hasUnsavedChanges());

    EXPECT_FALSE(mainWindow->openMasterFile(path("missing.lir")));
    EXPECT_FALSE(mainWindow->openMasterFile(QString::fromStdString(dir.path().string())));
    ASSERT_EQ(services.messages.size(), 2);
    EXPECT_TRUE(services.messages[0].contains("No such file or directory"));
    EXPECT_TRUE(services.messages[1].contains("Is a directory"));
    EXPECT_EQ(captionBar("masterCaption")->text(), "Master File");
}

TEST_F(Desktop, everyControlHasANameForScreenReaders)
{
    int focusable = 0;
    for (QWidget* widget : mainWindow->findChildren<QWidget*>()) {
        if (widget->focusPolicy() == Qt::NoFocus || !widget->isVisible() ||
            qobject_cast<QScrollArea*>(widget) != nullptr || widget->parent() == nullptr ||
            qobject_cast<QAbstractScrollArea*>(widget->parentWidget()) != nullptr)
            continue;
        ++focusable;
        EXPECT_FALSE(widget->accessibleName().isEmpty()) << widget->objectName().toStdString();
    }
    EXPECT_EQ(focusable, 5); // three grids, the Pronto box, Convert
    EXPECT_EQ(editGrid()->accessibleName(), "Edit File");
    EXPECT_TRUE(captionBar("editCaption")->toolTip().startsWith("Right-click for Open, Save"));
}

// The icon compiled into the program is the packaged pictures, pixel for pixel.
TEST(WindowIcon, isThePackagedPicturesInEverySize)
{
    const QIcon icon = ui::windowIcon();
    for (const int size : {32, 64, 128}) {
        const QImage packaged = QImage(QStringLiteral(TAVREL_PACKAGING "/tavrel-%1.png").arg(size))
                                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_FALSE(packaged.isNull()) << size;
        const QImage shown = icon.pixmap(QSize(size, size))
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(shown, packaged) << size << " px";
    }
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{32, 32}, {64, 64}, {128, 128}}));
}

// A file name typed into the file dialog's name field, as a user does (a name chosen from code
// while the field has the keyboard would not reach it).
void typeFileName(QFileDialog& dialog, const QString& name)
{
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(field, nullptr);
    field->setText(name);
}

// The one dialog is kept between questions, yet each question starts as a new dialog would:
// in the folder asked, at its first filter, in its own accept mode, whatever the last
// question left behind.
TEST(FileDialog, isBuiltOnceAndEachQuestionStartsAfresh)
{
    TempDir dir;
    writeAll(dir.file("a.lir"), {1});
    const QString folder = QString::fromStdString(dir.path().string());
    const QString file = QString::fromStdString(dir.file("a.lir"));
    const QString openFilters = "Ir Files (*.lir);;All files (*)";
    ui::DesktopServices desktop;
    QWidget parent;
    struct Seen {
        QFileDialog* dialog;
        QString folder, filter;
        QFileDialog::AcceptMode mode;
    };
    std::vector<Seen> seen;
    auto answer = [&](const QString& pickFilter, const QString& pick) {
        QTimer::singleShot(0, [&, pickFilter, pick] {
            QFileDialog* dialog = desktop.fileDialog();
            seen.push_back({dialog, dialog->directory().absolutePath(),
                            dialog->selectedNameFilter(), dialog->acceptMode()});
            dialog->selectNameFilter(pickFilter); // the user's choice, left behind
            typeFileName(*dialog, pick);
            QMetaObject::invokeMethod(dialog, "accept"); // as the Open button does
        });
    };
    answer("All files (*)", file);
    EXPECT_EQ(desktop.openFileName(&parent, "Load IR Data File", openFilters, folder), file);
    answer("All files (*)", file);
    EXPECT_EQ(desktop.openFileName(&parent, "Load IR Data File", openFilters, folder), file);
    QString chosen;
    answer("LIRC remote (*.conf)", QString::fromStdString(dir.file("codes.conf")));
    EXPECT_FALSE(
        desktop
            .saveFileName(
                &parent,
                {"Export Codes", "Pronto list (*.txt);;LIRC remote (*.conf)", folder, {}, {}},
                &chosen)
            .isEmpty());
    EXPECT_EQ(chosen, "LIRC remote (*.conf)");
    answer("Ir Files (*.lir)", file);
    EXPECT_EQ(desktop.openFileName(&parent, "Load IR Data File", openFilters, folder), file);

    ASSERT_EQ(seen.size(), 4u);
    for (const Seen& question : seen) {
        EXPECT_EQ(question.dialog, seen[0].dialog);
        EXPECT_EQ(question.folder, folder);
    }
    EXPECT_EQ(seen[1].filter, "Ir Files (*.lir)");
    EXPECT_EQ(seen[2].filter, "Pronto list (*.txt)");
    EXPECT_EQ(seen[2].mode, QFileDialog::AcceptSave);
    EXPECT_EQ(seen[3].filter, "Ir Files (*.lir)");
    EXPECT_EQ(seen[3].mode, QFileDialog::AcceptOpen);
    EXPECT_EQ(seen[3].dialog->nameFilters(), (QStringList{"Ir Files (*.lir)", "All files (*)"}));
}

// Through the real dialog: Save As over an existing file asks Qt's own question, and No keeps
// the file byte for byte; a name typed into the kept dialog leaves no completion list behind.
TEST(FileDialog, replacingAFileAsksAndNoKeepsItWhole_andNothingStaysOnScreen)
{
    TempDir dir;
    const std::string existing = dir.file("living-room.txt");
    writeAll(existing, std::vector<std::uint8_t>(7700, 'x'));
    ui::DesktopServices desktop;
    ui::MainWindow window(desktop);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    bool asked = false;
    QTimer::singleShot(0, [&] {
        QFileDialog* dialog = desktop.fileDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Save IR Data File");
        dialog->setDirectory(QString::fromStdString(dir.path().string()));
        typeFileName(*dialog, QStringLiteral("living-room.txt"));
        QTimer::singleShot(0, [&, dialog] {
            // The question is a box over the dialog; No leaves the dialog open.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            asked = box != nullptr && box->text().contains("living-room.txt");
            if (box != nullptr)
                box->button(QMessageBox::No)->click();
            QTimer::singleShot(0, dialog, &QDialog::reject);
        });
        QMetaObject::invokeMethod(dialog, "accept"); // as Enter does
    });
    window.findChild<QAction*>("saveEditAs")->trigger();
    EXPECT_TRUE(asked);
    EXPECT_EQ(readAll(existing), std::vector<std::uint8_t>(7700, 'x'));
    EXPECT_EQ(window.editFileName(), "");

    // A name typed and the dialog closed: its completion list closes with it.
    bool shown = false;
    QTimer::singleShot(0, [&] {
        QFileDialog* dialog = desktop.fileDialog();
        auto* name = dialog->findChild<QLineEdit*>();
        ASSERT_NE(name, nullptr);
        dialog->setDirectory(QString::fromStdString(dir.path().string()));
        name->setFocus();
        QTest::keyClicks(name, "liv");
        auto* completer = name->completer();
        ASSERT_NE(completer, nullptr);
        // The folder's listing arrives in the background; the list shows once it has.
        shown = QTest::qWaitFor([completer] { return completer->popup()->isVisible(); }, 3000);
        QTimer::singleShot(0, dialog, &QDialog::reject);
    });
    window.findChild<QAction*>("openEdit")->trigger();
    ASSERT_TRUE(shown) << "the completion list never came up, so the test proves nothing";
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QAbstractItemView*>(widget) != nullptr) {
            EXPECT_FALSE(widget->isVisible()) << "a list is left on screen";
        }
    }
    for (auto* completer : desktop.fileDialog()->findChildren<QCompleter*>())
        EXPECT_FALSE(completer->popup()->isVisible());
}

// Through the real dialog, as a user goes: an import picked from "All code files", then Save As
// and Export. The kept dialog offers none of the imported file's name; a library's name typed
// without an extension is saved with ".lir"; Export offers the library's name with the first
// format's extension, which follows the format picked.
TEST(FileDialog, offersTheLibrarysNameNeverTheImportedFile_andALibraryGetsItsExtension)
{
    struct Dialogs : ui::DesktopServices {
        QStringList messages;
        void message(QWidget*, const QString&, const QString& text) override { messages << text; }
    } desktop;
    TempDir dir;
    const QString folder = QString::fromStdString(dir.path().string());
    std::ofstream(dir.file("remotes.txt")) << "Power: 0000 006D 0002 0000 0060 0020 0010 0100\n";
    ui::MainWindow window(desktop);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto answer = [&](const std::function<void(QFileDialog&, QLineEdit&)>& user) {
        QTimer::singleShot(0, [&desktop, user] {
            QFileDialog* dialog = desktop.fileDialog();
            ASSERT_NE(dialog, nullptr);
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            user(*dialog, *name);
        });
    };

    QString importFilter;
    answer([&](QFileDialog& dialog, QLineEdit& name) {
        importFilter = dialog.selectedNameFilter();
        dialog.setDirectory(folder);
        name.setText(QStringLiteral("remotes.txt"));
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    window.findChild<QAction*>("importCodes")->trigger();
    EXPECT_TRUE(importFilter.startsWith("All code files (*.txt ")) << importFilter.toStdString();
    ASSERT_EQ(window.editDocument().name(0), "Power");

    QString offered = QStringLiteral("not asked");
    answer([&](QFileDialog& dialog, QLineEdit& name) {
        offered = name.text();
        dialog.setDirectory(folder);
        name.setText(QStringLiteral("living-room"));
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    window.findChild<QAction*>("saveEditAs")->trigger();
    EXPECT_EQ(offered, "");
    EXPECT_EQ(window.editFileName(), dir.file("living-room.lir"));
    EXPECT_TRUE(std::filesystem::exists(dir.file("living-room.lir")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("living-room")));

    QString afterFilter;
    answer([&](QFileDialog& dialog, QLineEdit& name) {
        offered = name.text();
        dialog.selectNameFilter(QStringLiteral("LIRC remote (*.conf)"));
        afterFilter = name.text();
        dialog.reject();
    });
    window.findChild<QAction*>("exportCodes")->trigger();
    EXPECT_EQ(offered, "living-room.txt");
    EXPECT_EQ(afterFilter, "living-room.conf");
    EXPECT_EQ(std::filesystem::file_size(dir.file("remotes.txt")), 47U); // the import's file
}

TEST(CommandLine, optionsAndFiles)
{
    struct Case {
        QStringList arguments;
        std::optional<int> exit;
        QString edit, master, output;
    };
    const std::vector<Case> cases = {
        {{"tavrel"}, std::nullopt, "", "", ""},
        {{"tavrel", "tv.lir"}, std::nullopt, "tv.lir", "", ""},
        {{"tavrel", "--master", "all.lir", "tv.lir"}, std::nullopt, "tv.lir", "all.lir", ""},
        {{"tavrel", "--version"}, 0, "", "", "tavrel 0.1\n"},
        {{"tavrel", "--help"}, 0, "", "", "Usage: tavrel [options] [EDIT.lir]"},
        {{"tavrel", "--bogus"}, 2, "", "", "tavrel: Unknown option 'bogus'."},
        {{"tavrel", "a.lir", "b.lir"}, 2, "", "", "tavrel: one edit library at most"},
        {{"tavrel", "--master"}, 2, "", "", "tavrel: Missing value after '--master'."},
    };
    for (const Case& c : cases) {
        const ui::StartRequest request = ui::parseCommandLine(c.arguments);
        EXPECT_EQ(request.exitStatus, c.exit) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(request.editFile, c.edit);
        EXPECT_EQ(request.masterFile, c.master);
        EXPECT_TRUE(c.output.isEmpty() ? request.output.isEmpty()
                                       : request.output.startsWith(c.output))
            << c.arguments.join(' ').toStdString() << ": " << request.output.toStdString();
    }
}

TEST(CommandLine, helpAndVersionWorkWithoutADisplay)
{
    for (const auto& [argument, start] :
         {std::pair{"--help", "Usage: tavrel"}, std::pair{"--version", "tavrel 0.1"}}) {
        QProcess tavrel;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("DISPLAY");
        environment.remove("QT_QPA_PLATFORM");
        environment.remove("WAYLAND_DISPLAY");
        tavrel.setProcessEnvironment(environment);
        tavrel.start(TAVREL_APP, {argument});
        ASSERT_TRUE(tavrel.waitForFinished(10000));
        EXPECT_EQ(tavrel.exitCode(), 0) << argument;
        EXPECT_TRUE(tavrel.readAllStandardOutput().startsWith(start)) << argument;
    }
}

// Start-up builds only what the first picture needs: no image plugin is loaded (the find
// field's clear button, whose picture loaded the gif, ico and jpeg plugins and looked up the
// time zone, waits until the field is first opened).
TEST(StartUp, loadsNoImagePluginBeforeTheFirstPaint)
{
    QProcess tavrel;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TAVREL_EXIT_AFTER_FIRST_PAINT", "1");
    environment.insert("LD_DEBUG", "files"); // the dynamic loader names each library it opens
    tavrel.setProcessEnvironment(environment);
    tavrel.start(TAVREL_APP, {});
    ASSERT_TRUE(tavrel.waitForFinished(20000));
    EXPECT_EQ(tavrel.exitCode(), 0);
    EXPECT_TRUE(tavrel.readAllStandardOutput().startsWith("shown "));
    const QByteArray loads = tavrel.readAllStandardError();
    EXPECT_TRUE(loads.contains("libQt6Widgets")) << "the loader said nothing";
    EXPECT_FALSE(loads.contains("imageformats")) << loads.toStdString();
}

// The questions the window asks through the desktop (a choice of answers, save or discard,
// a name to type) go round their controls by Tab in the order they are laid out, the last on
// to the first.
TEST(DesktopQuestions, tabGoesRoundEachQuestionAsItIsLaidOut)
{
    ui::DesktopServices services;
    QWidget parent;
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    const std::vector<std::pair<const char*, std::function<void()>>> questions = {
        {"choose",
         [&] {
             services.choose(&parent, "Tavrel", "3 of rows 0 to 4 already hold a code.",
                             {"Overwrite", "Fill empty rows only", "Cancel"});
         }},
        {"save", [&] { services.askToSave(&parent, "Tavrel", "Save the changes?"); }},
        {"text", [&] { services.askText(&parent, "Tavrel", "Remote name:", "living_room"); }},
    };
    for (const auto& [what, ask] : questions) {
        SCOPED_TRACE(what);
        bool checked = false;
        QTimer::singleShot(0, [&checked] {
            QWidget* box = QApplication::activeModalWidget();
            if (box == nullptr)
                return;
            QApplication::setActiveWindow(box);
            expectTabRoundFollowsLayout(*box);
            checked = true;
            QMetaObject::invokeMethod(box, "reject", Qt::QueuedConnection);
        });
        ask();
        EXPECT_TRUE(checked);
    }
}

// A window made as the program makes it builds what its first picture needs: the menus wait
// for the first right-click, the Pronto box for its first use (a stand-in drawn as the empty
// box is drawn holds its place), the find field for the first find and the graph window for
// the first Graph; every command and shortcut works before any of them is made.
TEST(StartUp, menusTheProntoBoxAndTheGraphWindowAreMadeWhenFirstNeeded)
{
    FakeServices services;
    ui::MainWindow window(services);
    window.makeGraphWindowWhenNeeded();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* dataArea = window.findChild<ui::StringGrid*>("dataArea");
    auto* standIn = window.findChild<QWidget*>("prontoBoxStandIn");
    ASSERT_NE(standIn, nullptr);
    EXPECT_TRUE(window.findChildren<QMenu*>().isEmpty());
    EXPECT_EQ(window.findChild<ui::GraphWindow*>(), nullptr);
    EXPECT_EQ(window.findChild<QPlainTextEdit*>(), nullptr);
    EXPECT_EQ(window.findChild<QLineEdit*>(), nullptr); // the find field, made at the first find

    // The stand-in looks as the box it stands for does, empty and without the keyboard.
    const QRect place(standIn->mapTo(&window, QPoint(0, 0)), standIn->size());
    const QImage before = window.grab(place).toImage();
    QPointer<QWidget> gone = standIn;
    window.prontoBox();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(window.findChild<QPlainTextEdit*>("prontoBox")->geometry(), place);
    EXPECT_EQ(window.grab(place).toImage(), before);

    // Commands and shortcuts before any menu: Ctrl+Return, Ctrl+Shift+C.
    window.prontoBox().setPlainText("0000 006D 0002 0000 0060 0020 0010 0100");
    QTest::keyClick(&window.prontoBox(), Qt::Key_Return, Qt::ControlModifier);
    dataArea->setFocus();
    QTest::keySequence(window.windowHandle(), QKeySequence("Ctrl+Shift+C"));
    EXPECT_TRUE(services.clipboard.has_value() && services.clipboard->startsWith("78 c1 13 8d"))
        << services.clipboard.value_or("(nothing)").toStdString();
    EXPECT_TRUE(window.findChildren<QMenu*>().isEmpty());

    // The first right-click makes the menus; the first Graph the graph window.
    const QPoint cell = dataArea->visualRect(dataArea->model()->index(0, 0)).center();
    QTest::mouseClick(window.windowHandle(), Qt::RightButton, {},
                      dataArea->viewport()->mapTo(&window, cell));
    auto* dataMenu = window.findChild<QMenu*>("dataMenu");
    ASSERT_NE(dataMenu, nullptr);
    EXPECT_TRUE(dataMenu->isVisible());
    dataMenu->close();
    EXPECT_EQ(window.findChildren<QMenu*>().size(), 4);
    window.findChild<QAction*>("showGraph")->trigger();
    auto* graph = window.findChild<ui::GraphWindow*>();
    ASSERT_NE(graph, nullptr);
    EXPECT_TRUE(graph->isVisible());
    EXPECT_EQ(graph->windowTitle(), "Ir Data: Frequency: 38.1 kHz  Approx. Duration: 10ms");
    window.findChild<QAction*>("showGraph")->trigger(); // the same window, not another
    EXPECT_EQ(window.findChildren<ui::GraphWindow*>().size(), 1);
}

// Each way a user first reaches the Pronto box makes it and goes on as the box would: Tab
// gives it the keyboard in its place in the order, a click puts the cursor in it, a
// right-click opens its own menu, a dragged text is taken.
TEST(StartUp, theFirstTabClickRightClickOrDragReachesTheProntoBox)
{
    FakeServices services;
    auto fresh = [&services] {
        auto window = std::make_unique<ui::MainWindow>(services);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return window;
    };
    auto standIn = [](ui::MainWindow& window) {
        return window.findChild<QWidget*>("prontoBoxStandIn");
    };
    {
        auto window = fresh();
        window->findChild<ui::StringGrid*>("dataArea")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        auto* box = window->findChild<QPlainTextEdit*>("prontoBox");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), box);
        EXPECT_TRUE(box->font().bold());
        QTest::keyClicks(box, "0000 006D 0002 0000 0060 0020 0010 0100");
        EXPECT_EQ(box->toPlainText(), "0000 006D 0002 0000 0060 0020 0010 0100");
        QTest::keyClick(box, Qt::Key_Tab); // on to the master grid
        EXPECT_EQ(QApplication::focusWidget(), window->findChild<QWidget*>("masterGrid"));
    }
    {
        auto window = fresh();
        QTest::mouseClick(standIn(*window), Qt::LeftButton, {}, QPoint(20, 20));
        auto* box = window->findChild<QPlainTextEdit*>("prontoBox");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), box);
        QTest::keyClicks(QApplication::focusWidget(), "0000");
        EXPECT_EQ(box->toPlainText(), "0000");
    }
    {
        auto window = fresh();
        QWidget* place = standIn(*window);
        QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(20, 20),
                                  place->mapToGlobal(QPoint(20, 20)));
        QCoreApplication::sendEvent(place, &request);
        EXPECT_NE(window->findChild<QPlainTextEdit*>("prontoBox"), nullptr);
        QString menu;
        if (QWidget* popup = QApplication::activePopupWidget()) {
            for (QAction* action : popup->actions())
                menu += action->text() + '|';
            popup->close();
        }
        EXPECT_TRUE(menu.contains("Paste")) << menu.toStdString(); // the text box's own menu
    }
    {
        auto window = fresh();
        QWidget* place = standIn(*window);
        QMimeData text;
        text.setText("0000 006D 0002 0000 0060 0020 0010 0100");
        // As the window system hands a drag to the window: it enters over the stand-in, moves
        // on, drops.
        const QPoint at = place->mapTo(window.get(), QPoint(20, 20));
        QWindow* handle = window->windowHandle();
        QDragEnterEvent enter(at, Qt::CopyAction, &text, Qt::LeftButton, {});
        QCoreApplication::sendEvent(handle, &enter);
        EXPECT_TRUE(enter.isAccepted());
        for (const QPoint& step : {at, at + QPoint(4, 2)}) {
            QDragMoveEvent move(step, Qt::CopyAction, &text, Qt::LeftButton, {});
            QCoreApplication::sendEvent(handle, &move);
            EXPECT_TRUE(move.isAccepted());
        }
        auto* box = window->findChild<QPlainTextEdit*>("prontoBox");
        ASSERT_NE(box, nullptr);
        QDropEvent drop(at + QPoint(4, 2), Qt::CopyAction, &text, Qt::LeftButton, {});
        QCoreApplication::sendEvent(handle, &drop);
        EXPECT_TRUE(drop.isAccepted());
        EXPECT_EQ(box->toPlainText(), "0000 006D 0002 0000 0060 0020 0010 0100");
    }
}

} // namespace
} // namespace tavrel::test
