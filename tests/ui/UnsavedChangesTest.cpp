// Work in the edit library is never lost without a question: closing the window or opening
// another edit library first asks to save what changed since the last open or save.
#include "GuiFixture.h"
#include "library/CodeLibrary.h"
#include "ui/Services.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace tavrel::test {
namespace {

using ui::SaveChoice;

class UnsavedChanges : public GuiFixture {
protected:
    // Closes the main window as the user would; true when it closed.
    bool closeWindow()
    {
        mainWindow->close();
        return !mainWindow->isVisible();
    }
};

TEST_F(UnsavedChanges, nothingChanged_closesWithoutAQuestion)
{
    EXPECT_FALSE(mainWindow->hasUnsavedChanges());
    EXPECT_TRUE(closeWindow());
    EXPECT_TRUE(services.saveQuestions.isEmpty());
}

// Before any open or save, the empty library of the start is what a change is measured from.
TEST_F(UnsavedChanges, beforeAnyOpenOrSave_changesCountFromTheEmptyLibrary)
{
    typeName(7, "Power");
    EXPECT_TRUE(mainWindow->hasUnsavedChanges());
    typeName(7, "");
    EXPECT_FALSE(mainWindow->hasUnsavedChanges());
    dataArea()->texts()->setText(0, 1, "c1");
    trigger("pasteFromDataArea");
    EXPECT_TRUE(mainWindow->hasUnsavedChanges());
}

TEST_F(UnsavedChanges, eachKindOfChangeCounts_andOpenOrSaveSettlesIt)
{
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Case> cases = {
        {"typed name", [this] { typeName(4, "Mute"); }},
        {"stored data area",
         [this] {
             dataArea()->texts()->setText(0, 1, "c1");
             trigger("pasteFromDataArea");
         }},
        {"paste from master",
         [this] {
             auto master = std::make_unique<CodeLibrary>();
             master->records[0].fill(0x42);
             NameList names;
             names[0] = "from master";
             ASSERT_FALSE(saveFile(*master, dir.file("master.lir"), names));
             services.fileAnswers.push_back(path("master.lir"));
             trigger("openMaster");
             trigger("pasteFromMaster");
         }},
    };
    services.fileAnswers.push_back(path("edit.lir"));
    trigger("saveEditAs");
    for (const Case& c : cases) {
        ASSERT_FALSE(mainWindow->hasUnsavedChanges()) << c.what;
        c.change();
        EXPECT_TRUE(mainWindow->hasUnsavedChanges()) << c.what;
        trigger("saveEdit");
        EXPECT_FALSE(mainWindow->hasUnsavedChanges()) << c.what << " after Save";
    }
    // A name typed and typed back is no change.
    typeName(4, "other");
    typeName(4, "Mute");
    EXPECT_FALSE(mainWindow->hasUnsavedChanges());
    EXPECT_TRUE(services.saveQuestions.isEmpty());
}

TEST_F(UnsavedChanges, closeAsks_andEachAnswerDoesWhatItSays)
{
    struct Case {
        const char* what;
        std::vector<SaveChoice> answers;
        std::vector<QString> files; // answers of the Save As dialog
        bool closes;
        bool saved;
    };
    const std::vector<Case> cases = {
        {"cancel", {SaveChoice::Cancel}, {}, false, false},
        {"discard", {SaveChoice::Discard}, {}, true, false},
        {"save through Save As", {SaveChoice::Save}, {"new.lir"}, true, true},
        {"save, Save As cancelled", {SaveChoice::Save}, {""}, false, false},
        {"save that fails", {SaveChoice::Save}, {"no-such-folder/x.lir"}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        services = FakeServices();
        SetUp();
        typeName(0, "Power");
        for (SaveChoice answer : c.answers)
            services.saveAnswers.push_back(answer);
        for (const QString& file : c.files)
            services.fileAnswers.push_back(file.isEmpty() ? file : path(file.toStdString()));

        EXPECT_EQ(closeWindow(), c.closes);
        ASSERT_EQ(services.saveQuestions.size(), 1);
        EXPECT_TRUE(services.saveQuestions[0].startsWith("Tavrel: "));
        EXPECT_EQ(readAll(dir.file("new.lir")).size(), c.saved ? kLibraryFileSize : 0u);
        EXPECT_EQ(cell(editGrid(), 0), "Power"); // nothing typed is lost either way
        std::filesystem::remove(dir.file("new.lir"));
    }
}

TEST_F(UnsavedChanges, saveGoesToTheFileAlreadyChosen)
{
    services.fileAnswers.push_back(path("edit.lir"));
    trigger("saveEditAs");
    typeName(9, "Input");
    services.saveAnswers.push_back(SaveChoice::Save);
    EXPECT_TRUE(closeWindow());
    EXPECT_EQ(services.dialogsAsked, 1); // no second dialog
    EXPECT_EQ(readAll(dir.file("edit.lir"))[9 * kRecordSize + kNameOffset], 'I');
}

TEST_F(UnsavedChanges, openingAnotherEditLibraryAsksFirst)
{
    NameList names;
    names[2] = "theirs";
    auto other = std::make_unique<CodeLibrary>();
    ASSERT_FALSE(saveFile(*other, dir.file("other.lir"), names));
    typeName(2, "mine");

    services.saveAnswers.push_back(SaveChoice::Cancel);
    trigger("openEdit");
    EXPECT_EQ(services.dialogsAsked, 0); // cancelled before the file dialog
    EXPECT_EQ(cell(editGrid(), 2), "mine");

    services.saveAnswers.push_back(SaveChoice::Discard);
    services.fileAnswers.push_back(path("other.lir"));
    trigger("openEdit");
    EXPECT_EQ(cell(editGrid(), 2), "theirs");
    EXPECT_FALSE(mainWindow->hasUnsavedChanges());

    trigger("openMaster"); // the master library is never asked about
    EXPECT_EQ(services.saveQuestions.size(), 2);
}

// The real question box: Return saves, Escape cancels, Alt+D discards.
TEST(UnsavedChangesBox, keysAnswerAsTheirButtonsSay)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        SaveChoice answer;
    };
    ui::DesktopServices desktop;
    for (const Case& c : std::vector<Case>{{Qt::Key_Return, Qt::NoModifier, SaveChoice::Save},
                                           {Qt::Key_Escape, Qt::NoModifier, SaveChoice::Cancel},
                                           {Qt::Key_D, Qt::AltModifier, SaveChoice::Discard}}) {
        QString title;
        QStringList buttons;
        QTimer answer; // presses the key once the box is up; gives up on it after 5 s
        int tries = 0;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible()) {
                // Something else is modal, or nothing yet: after 5 s close what is there.
                if (++tries >= 500) {
                    if (QWidget* modal = QApplication::activeModalWidget())
                        modal->close();
                }
                return;
            }
            answer.stop();
            title = box->windowTitle();
            for (QAbstractButton* button : box->buttons())
                buttons << button->text();
            // Through the window, as the window system delivers keys, so mnemonics (Alt+D)
            // go through the shortcut map.
            QTest::keyClick(box->windowHandle(), c.key, c.modifiers);
            // A mnemonic clicks its button after a short animation.
            if (!QTest::qWaitFor([box] { return !box->isVisible(); }, 2000))
                box->close(); // the key did nothing: the answer below shows it
        });
        answer.start(10);
        EXPECT_EQ(desktop.askToSave(nullptr, "Tavrel", "Save?"), c.answer) << c.key;
        EXPECT_EQ(title, "Tavrel");
        buttons.sort();
        EXPECT_EQ(buttons, (QStringList{"&Discard", "&Save", "Cancel"}));
    }
}

} // namespace
} // namespace tavrel::test

namespace tavrel::test {
namespace {

// A library changed on disk by another program (an import on the command line) while the
// window has it open: a save asks before it replaces what the other program wrote, and each
// answer does what it says; coming back to the window asks once too.
TEST_F(UnsavedChanges, aLibraryChangedOnDiskIsNotSavedOverWithoutAQuestion)
{
    services.fileAnswers.push_back(path("edit.lir"));
    trigger("saveEditAs");
    const std::string file = dir.file("edit.lir");
    // The other program puts a code into row 400.
    const auto otherProgram = [&] {
        auto other = std::make_unique<CodeLibrary>();
        ASSERT_FALSE(loadFile(*other, file));
        other->records[400][1] = 0x90;
        NameList names;
        names[400] = "from elsewhere";
        ASSERT_FALSE(saveFile(*other, file, names));
    };
    otherProgram();
    typeName(4, "Mute");

    // Cancel: nothing is written.
    services.chooseAnswers = {3};
    trigger("saveEdit");
    ASSERT_EQ(services.chooseQuestions.size(), 1);
    EXPECT_NE(services.chooseQuestions.last().indexOf("was changed on disk"), -1);
    EXPECT_EQ(services.chooseButtons, (QStringList{"Reload", "Save Over It",
                                                   QString::fromUtf8("Save As\u2026"), "Cancel"}));
    EXPECT_TRUE(mainWindow->hasUnsavedChanges());
    // Reload: the file as the other program left it, the window's change gone.
    services.chooseAnswers = {0};
    trigger("saveEdit");
    EXPECT_EQ(cell(editGrid(), 400), "from elsewhere");
    EXPECT_EQ(cell(editGrid(), 4), "");
    EXPECT_FALSE(mainWindow->hasUnsavedChanges());

    // Save Over It: the window's library is written, as asked.
    otherProgram();
    typeName(5, "Power");
    services.chooseAnswers = {1};
    trigger("saveEdit");
    EXPECT_FALSE(mainWindow->hasUnsavedChanges());
    auto saved = std::make_unique<CodeLibrary>();
    ASSERT_FALSE(loadFile(*saved, file));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&saved->records[5][kNameOffset])), "Power");
    // An unchanged file asks nothing.
    const qsizetype asked = services.chooseQuestions.size();
    typeName(6, "Mute");
    trigger("saveEdit");
    EXPECT_EQ(services.chooseQuestions.size(), asked);

    // Coming back to the window after the other program wrote asks once, not on every return.
    otherProgram();
    mainWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mainWindow->isActiveWindow(); }, 2000));
    services.chooseAnswers = {3};
    QEvent cameBack(QEvent::ActivationChange);
    QApplication::sendEvent(mainWindow.get(), &cameBack);
    EXPECT_EQ(services.chooseQuestions.size(), asked + 1);
    QApplication::sendEvent(mainWindow.get(), &cameBack);
    EXPECT_EQ(services.chooseQuestions.size(), asked + 1);
}

} // namespace
} // namespace tavrel::test
