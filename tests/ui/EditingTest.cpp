// A day's work in the window: every edit undoes to the exact bytes and names, the title says
// when work is unsaved, New and Clear, and an import that would overwrite rows asks first.
#include "GuiFixture.h"
#include "library/CodeLibrary.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <new>
#include <stdexcept>
#include <thread>

namespace tavrel::test {
namespace {

const char* const kExample = "0000 006D 0002 0000 0060 0020 0010 0100";

class Editing : public GuiFixture {
protected:
    // The edit library's records and names, and the data area's texts, as they stand.
    struct State {
        Records records;
        std::vector<std::string> names;
        std::vector<QString> cells;
        bool operator==(const State&) const = default;
    };
    State state()
    {
        State s{mainWindow->editLibrary().records, {}, dataArea()->texts()->all()};
        for (std::size_t i = 0; i < kRecordCount; ++i)
            s.names.push_back(mainWindow->editDocument().name(i));
        return s;
    }
    std::string writeList(const std::string& text)
    {
        std::ofstream(dir.file("codes.txt")) << text;
        return dir.file("codes.txt");
    }
    void import(const std::string& file)
    {
        services.fileAnswers.push_back(QString::fromStdString(file));
        trigger("importCodes");
    }
    void convert(const QString& text)
    {
        prontoBox()->setPlainText(text);
        QTest::mouseClick(convertButton(), Qt::LeftButton);
    }
    bool titleMarked() const { return mainWindow->windowTitle() != "Tavrel"; }
};

TEST_F(Editing, eachEditUndoesToTheExactBytesAndNamesAndRedoesAgain)
{
    std::unique_ptr<CodeLibrary> master = std::make_unique<CodeLibrary>();
    master->records[2].fill(0x22);
    master->records[2][kRecordSize - 1] = 0;
    ASSERT_FALSE(saveFile(*master, dir.file("master.lir"), recordNames(*master)));
    services.fileAnswers.push_back(path("master.lir"));
    trigger("openMaster");
    const std::string list = writeList(std::string("Power: ") + kExample + "\n");

    // Each edit, and the moves that choose where it goes (they are no edit themselves).
    const struct {
        const char* what;
        std::function<void()> choose;
        std::function<void()> edit;
    } edits[] = {
        {"a typed name", [] {}, [&] { typeName(7, QString::fromUtf8("Lautstärke")); }},
        {"a paste from the master",
         [&] {
             clickCell(masterGrid(), 2);
             clickCell(editGrid(), 8);
         },
         [&] { trigger("pasteFromMaster"); }},
        {"Convert", [] {}, [&] { convert(kExample); }},
        {"a store of the data area",
         [&] {
             clickCell(editGrid(), 9);
             convert(kExample);
         },
         [&] { trigger("pasteFromDataArea"); }},
        {"a paste of clipboard text", [] {},
         [&] {
             services.clipboard = "1 2 3";
             trigger("pasteDataArea");
         }},
        {"a typed cell", [] {},
         [&] {
             dataArea()->model()->setData(dataArea()->model()->index(3, 4), "7f", Qt::EditRole);
         }},
        {"an import", [&] { clickCell(editGrid(), 30); }, [&] { import(list); }},
        {"an import over a row", [&] { clickCell(editGrid(), 9); },
         [&] {
             services.chooseAnswers.push_back(0);
             import(list);
         }},
        {"a clear", [&] { clickCell(editGrid(), 8); }, [&] { trigger("clearRows"); }},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.what);
        e.choose();
        const State before = state();
        e.edit();
        const State after = state();
        ASSERT_NE(after, before);
        trigger("undo");
        EXPECT_TRUE(state() == before);
        trigger("redo");
        EXPECT_TRUE(state() == after);
    }
    // Every step back to the start: the library is as it began, and so is the title.
    EXPECT_TRUE(titleMarked());
    while (action("undo")->isEnabled())
        trigger("undo");
    EXPECT_FALSE(mainWindow->hasUnsavedChanges());
    EXPECT_FALSE(titleMarked());
}

TEST_F(Editing, theTitleMarkFollowsTheSavedStateThroughUndo)
{
    EXPECT_EQ(mainWindow->windowTitle(), "Tavrel");
    typeName(1, "TV");
    EXPECT_EQ(mainWindow->windowTitle(), "Tavrel *");
    services.fileAnswers.push_back(path("a.lir"));
    trigger("saveEditAs");
    EXPECT_EQ(mainWindow->windowTitle(), "Tavrel");
    typeName(2, "Radio");
    EXPECT_EQ(mainWindow->windowTitle(), "Tavrel *");
    trigger("undo"); // back to what the file holds: no change
    EXPECT_EQ(mainWindow->windowTitle(), "Tavrel");
    trigger("undo"); // before the save: a change again
    EXPECT_EQ(mainWindow->windowTitle(), "Tavrel *");
    EXPECT_EQ(cell(editGrid(), 1), "");
}

TEST_F(Editing, keystrokesInOneNameAreOneStepAndTypedBackAreNone)
{
    for (const char* typed : {"T", "TV", "TV ", "TV O", "TV ON"})
        typeName(4, typed);
    trigger("undo");
    EXPECT_EQ(cell(editGrid(), 4), "");
    EXPECT_FALSE(action("undo")->isEnabled());
    trigger("redo");
    EXPECT_EQ(cell(editGrid(), 4), "TV ON");

    typeName(5, "x");
    typeName(5, ""); // typed back: nothing to undo for row 5
    trigger("undo");
    EXPECT_EQ(cell(editGrid(), 4), "");
}

TEST_F(Editing, newAsksAboutUnsavedWorkFirstAndStartsAnEmptyLibraryWithoutAFile)
{
    typeName(3, "Keep");
    services.fileAnswers.push_back(path("work.lir"));
    trigger("saveEditAs");
    typeName(4, "Unsaved");

    trigger("newEdit"); // no answer: Cancel
    ASSERT_EQ(services.saveQuestions.size(), 1);
    EXPECT_EQ(cell(editGrid(), 4), "Unsaved");
    EXPECT_EQ(mainWindow->editFileName(), dir.file("work.lir"));

    services.saveAnswers.push_back(ui::SaveChoice::Discard);
    trigger("newEdit");
    EXPECT_EQ(cell(editGrid(), 3), "");
    EXPECT_EQ(mainWindow->editFileName(), "");
    EXPECT_EQ(captionBar("editCaption")->text(), "Edit File");
    EXPECT_FALSE(mainWindow->hasUnsavedChanges());
    EXPECT_FALSE(action("undo")->isEnabled());
    EXPECT_EQ(readAll(dir.file("work.lir"))[3 * kRecordSize + kNameOffset], 'K');
}

TEST_F(Editing, deleteOnTheEditGridClearsTheRowButNotInsideAnOpenEditor)
{
    typeName(6, "Mute");
    fillEditRecord(6, 0x90);
    clickCell(editGrid(), 6);
    editGrid()->setFocus();
    QTest::keyClick(editGrid(), Qt::Key_Delete);
    EXPECT_EQ(cell(editGrid(), 6), "");
    EXPECT_TRUE(mainWindow->editDocument().isEmptyRow(6));

    typeName(6, "Mute");
    clickCell(editGrid(), 6); // a press on the current row opens its editor
    QLineEdit* editor = openEditor(editGrid());
    ASSERT_NE(editor, nullptr);
    editor->setCursorPosition(0);
    QTest::keyClick(editor, Qt::Key_Delete); // deletes one letter, not the row
    QCoreApplication::processEvents();
    EXPECT_EQ(cell(editGrid(), 6), "ute");
}

TEST_F(Editing, importIntoOccupiedRowsAsksAndEachAnswerDoesWhatItSays)
{
    const std::string list = writeList(std::string("A: ") + kExample + "\nB: " + kExample + "\n");
    auto prepare = [&] {
        trigger("newEdit");
        typeName(11, "taken");
        clickCell(editGrid(), 10);
    };
    services.saveAnswers = {ui::SaveChoice::Discard, ui::SaveChoice::Discard,
                            ui::SaveChoice::Discard};

    prepare();
    services.chooseAnswers.push_back(2); // Cancel
    import(list);
    EXPECT_EQ(services.chooseButtons, (QStringList{"Overwrite", "Fill empty rows only", "Cancel"}));
    EXPECT_EQ(services.chooseQuestions.last(),
              "Tavrel: 1 of rows 10 to 11 already hold a code or a name.");
    EXPECT_EQ(cell(editGrid(), 10), "");
    EXPECT_EQ(cell(editGrid(), 11), "taken");

    prepare();
    services.chooseAnswers.push_back(0); // Overwrite
    import(list);
    EXPECT_EQ(cell(editGrid(), 10), "A");
    EXPECT_EQ(cell(editGrid(), 11), "B");

    prepare();
    services.chooseAnswers.push_back(1); // Fill empty rows only
    import(list);
    EXPECT_EQ(cell(editGrid(), 10), "A");
    EXPECT_EQ(cell(editGrid(), 11), "taken");
    EXPECT_EQ(cell(editGrid(), 12), "B");
    EXPECT_EQ(services.messages.last().toStdString(),
              "Imported 2 codes into rows 10 to 12, passing over the rows that held a code or "
              "a name.");

    const int asked = static_cast<int>(services.chooseQuestions.size());
    trigger("undo");
    clickCell(editGrid(), 20); // nothing there: no question
    import(list);
    EXPECT_EQ(services.chooseQuestions.size(), asked);
    EXPECT_EQ(cell(editGrid(), 21), "B");
}

TEST_F(Editing, saveAsOffersTheLibrarysNameAndExportItsOwnWithItsExtensions)
{
    trigger("saveEditAs"); // no file yet: no name offered
    services.fileAnswers.push_back(path("living-room.lir"));
    trigger("saveEditAs");
    trigger("saveEditAs");
    EXPECT_EQ(services.dialogNames, (QStringList{"", "", "living-room.lir"}));
    EXPECT_EQ(services.dialogTitles.last(), "Save IR Data File");

    services.fileAnswers.push_back(path("codes.conf"));
    services.filterAnswers.push_back("LIRC remote (*.conf)");
    services.textAnswers.push_back(QStringLiteral("living-room")); // the library's own name
    trigger("exportCodes");
    EXPECT_EQ(services.textQuestions.last(),
              "Export Codes: Name of the LIRC remote: [living-room]");
    trigger("exportCodes");
    // The library's name with the first format's extension, never the last export's name.
    EXPECT_EQ(services.dialogNames.mid(3), (QStringList{"living-room.txt", "living-room.txt"}));
    EXPECT_EQ(services.dialogSuffixes.last(), "txt;conf;ir;txt;json;txt;txt");
    EXPECT_EQ(services.dialogSuffixes.first(), "lir"); // a library's name gets its extension
    EXPECT_EQ(services.dialogFolders.last(), QString::fromStdString(dir.path().string()));
}

TEST_F(Editing, aSaveOrAnExportSaysBrieflyWhereItWent)
{
    auto* note = control<QLabel>("noteBar");
    EXPECT_FALSE(note->isVisible());
    services.fileAnswers.push_back(path("a.lir"));
    trigger("saveEditAs");
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), "Saved to " + path("a.lir"));
    EXPECT_TRUE(services.messages.isEmpty()); // nothing to click away
    services.fileAnswers.push_back(path("a.txt"));
    trigger("exportCodes");
    EXPECT_EQ(note->text(), "Exported to " + path("a.txt"));
    EXPECT_TRUE(QTest::qWaitFor([note] { return !note->isVisible(); }, 6000));
}

// A row that holds a code but no name does not look empty: its name cell says so in the colour
// of a hint, while its name, what F2 edits and Find searches, stays empty.
TEST_F(Editing, aCodeWithoutANameIsSeenInItsRow)
{
    auto shown = [this](int row) {
        return editGrid()->model()->index(row, 0).data(Qt::DisplayRole).toString();
    };
    clickCell(editGrid(), 6);
    convert(kExample);
    trigger("pasteFromDataArea"); // a code, no name
    typeName(7, "Only a name");
    EXPECT_EQ(shown(6), "(a code without a name)");
    EXPECT_EQ(cell(editGrid(), 6), ""); // the name itself
    EXPECT_TRUE(editGrid()->model()->index(6, 0).data(Qt::ForegroundRole).isValid());
    EXPECT_EQ(shown(7), "Only a name");
    EXPECT_EQ(shown(8), ""); // empty
    EXPECT_FALSE(editGrid()->model()->index(8, 0).data(Qt::ForegroundRole).isValid());
    clickCell(editGrid(), 6);
    QTest::keyClick(editGrid(), Qt::Key_F2);
    ASSERT_NE(openEditor(editGrid()), nullptr);
    EXPECT_EQ(openEditor(editGrid())->text(), ""); // F2 edits the empty name
    QTest::keyClick(openEditor(editGrid()), Qt::Key_Escape);
    typeName(6, "Named now");
    EXPECT_EQ(shown(6), "Named now");
    trigger("undo");
    EXPECT_EQ(shown(6), "(a code without a name)");
}

TEST_F(Editing, aSlowImportKeepsTheWindowPaintingAndCancelChangesNothing)
{
    std::atomic<bool> release{false};
    // A read that waits to be let go, for 30 s at most: should the window ever wait for it
    // without its events going on, the test fails instead of hanging.
    mainWindow->setCodeReader([&release](const std::string&) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!release && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ImportResult result;
        result.codes.push_back({"Late", {}});
        return result;
    });
    // What the window does while the file is being read, counted by events, not by the clock:
    // a loaded machine may run the window's loop seldom, but never not at all.
    int ticks = 0;
    QTimer clock; // fires only while the window's events go on
    QObject::connect(&clock, &QTimer::timeout, [&] { ++ticks; });
    clock.start(20);
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } painted;
    dataArea()->viewport()->installEventFilter(&painted);
    // A posted call, not a timer: timers go on inside it as they do for a user's click. Its
    // context is this test's own object, so a call never made is dropped with it.
    QObject context;
    bool reached = false;
    QMetaObject::invokeMethod(
        &context,
        [&] {
            reached = true;
            QWidget* progress = nullptr;
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    progress = mainWindow->findChild<QWidget*>("progressLine");
                    return progress != nullptr && progress->isVisible();
                },
                30000)); // at once when shown; the deadline only ends a wait that would hang
            // The window went on while the file was being read: its timers fired, and a cell
            // asked to paint again painted.
            EXPECT_GE(ticks, 1);
            const int before = painted.paints;
            dataArea()->viewport()->update();
            EXPECT_TRUE(QTest::qWaitFor([&] { return painted.paints > before; }, 30000));
            if (auto* cancel = progress ? progress->findChild<QPushButton*>() : nullptr)
                cancel->click();
            else
                release = true; // nothing to click: let the read end, and the test fail above
        },
        Qt::QueuedConnection);
    services.fileAnswers.push_back(path("slow.txt"));
    trigger("importCodes");
    release = true;
    EXPECT_TRUE(reached); // the call came while the read was waited for
    EXPECT_EQ(cell(editGrid(), 0), "");
    EXPECT_FALSE(mainWindow->hasUnsavedChanges());
    EXPECT_TRUE(services.messages.isEmpty());

    services.fileAnswers.push_back(path("fast.txt")); // a quick read shows no progress line
    trigger("importCodes");
    EXPECT_EQ(cell(editGrid(), 0), "Late");
}

// A read that fails on its worker (memory exhausted, any other failure) is told with its
// reason, never taken for a cancel; nothing changes. A file of junk at the size limit reads
// to its end and says that nothing in it is a code.
TEST_F(Editing, anImportWhoseReadFails_saysWhyAndChangesNothing)
{
    struct Case {
        std::function<ImportResult(const std::string&)> reader;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {[](const std::string&) -> ImportResult { throw std::bad_alloc(); },
         "not enough memory to finish"},
        {[](const std::string&) -> ImportResult {
             std::vector<int> tooMany;
             tooMany.reserve(tooMany.max_size() + 1); // throws length_error
             return {};
         },
         "not enough memory to finish (more than can be held)"},
        {[](const std::string&) -> ImportResult { throw std::runtime_error("the disk went away"); },
         "the disk went away"},
    };
    for (const Case& c : cases) {
        services.messages.clear();
        mainWindow->setCodeReader(c.reader);
        services.fileAnswers.push_back(path("codes.txt"));
        trigger("importCodes");
        ASSERT_EQ(services.messages.size(), 1) << c.reason;
        EXPECT_EQ(services.messages[0].toStdString(),
                  "Could not import \"" + dir.file("codes.txt") + "\": " + c.reason + ".");
        EXPECT_FALSE(mainWindow->hasUnsavedChanges());
    }

    mainWindow->setCodeReader(readCodesFile);
    std::vector<std::uint8_t> junk(64u << 20);
    std::uint32_t x = 12345;
    for (std::uint8_t& byte : junk) {
        x = x * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(x >> 24);
    }
    writeAll(dir.file("junk.bin"), junk);
    services.messages.clear();
    services.fileAnswers.push_back(path("junk.bin"));
    trigger("importCodes");
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_NE(services.messages[0].indexOf("no codes found"), -1)
        << services.messages[0].toStdString();
    EXPECT_FALSE(mainWindow->hasUnsavedChanges());
}

TEST_F(Editing, aFileOfAnotherSizeOpensWithANoteAndItsFirstSaveAsks)
{
    const std::string notes = dir.file("notes.txt");
    writeAll(notes, std::vector<std::uint8_t>(7712, 'n'));
    services.fileAnswers.push_back(path("notes.txt"));
    trigger("openEdit");
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_EQ(services.messages[0].toStdString(),
              "\"" + dir.file("notes.txt") +
                  "\" is 7,712 bytes, not a library of 262,144 bytes: it "
                  "was read as one, the rest left empty.");
    typeName(40, "Power");
    trigger("saveEdit"); // no answer: Cancel
    EXPECT_EQ(services.chooseButtons, (QStringList{"Replace", "Cancel"}));
    EXPECT_EQ(readAll(notes), std::vector<std::uint8_t>(7712, 'n'));
    EXPECT_TRUE(mainWindow->hasUnsavedChanges());

    services.chooseAnswers.push_back(0);
    trigger("saveEdit");
    EXPECT_EQ(readAll(notes).size(), kLibraryFileSize);
    const int asked = static_cast<int>(services.chooseQuestions.size());
    typeName(41, "Mute");
    trigger("saveEdit"); // now a library: no question
    EXPECT_EQ(services.chooseQuestions.size(), asked);

    services.fileAnswers.push_back(path("notes.txt")); // a library's size: no note
    trigger("openEdit");
    EXPECT_EQ(services.messages.size(), 1);
}

TEST_F(Editing, storingACodeThatRunsIntoTheNameFieldSaysSo)
{
    auto* note = control<QLabel>("noteBar");
    clickCell(editGrid(), 2);
    QString text = QStringLiteral("0000 006D 0073 0000"); // 115 pairs: 230 element bytes
    for (int i = 0; i < 115; ++i)
        text += QStringLiteral(" 3 3");
    convert(text);
    trigger("pasteFromDataArea");
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), "The code runs past byte 223: row 2 keeps bytes 1 to 223 of it, the "
                            "rest becomes its name field.");

    typeName(3, "Power");
    services.fileAnswers.push_back(path("named.lir")); // the name goes into record 3's field
    trigger("saveEditAs");
    note->hide();
    clickCell(editGrid(), 3);        // a record shown and stored back: its name field is no signal
    ASSERT_EQ(dataRow(14)[0], "50"); // 'P' at byte 224
    trigger("pasteFromDataArea");
    EXPECT_FALSE(note->isVisible());
}

} // namespace
} // namespace tavrel::test
