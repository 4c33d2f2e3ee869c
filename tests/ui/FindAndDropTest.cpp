// Finding a row by name from the keyboard, and files dropped on the library grids.
#include "GuiFixture.h"
#include "library/CodeLibrary.h"

#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

#include <fstream>

namespace tavrel::test {
namespace {

class FindAndDrop : public GuiFixture {
protected:
    QLineEdit* findField() const { return control<QLineEdit>("findField"); }

    void drop(ui::StringGrid* grid, const std::string& file, int row)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
        const QPointF at = cellCenter(grid, row, 0);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(grid->viewport(), &enter);
        dropAccepted = enter.isAccepted();
        QDropEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(grid->viewport(), &event);
    }

    std::string writeLibrary(const std::string& name, const char* firstName)
    {
        auto library = std::make_unique<CodeLibrary>();
        NameList names;
        names[0] = firstName;
        EXPECT_FALSE(saveFile(*library, dir.file(name), names));
        return dir.file(name);
    }

    bool dropAccepted = false;
};

TEST_F(FindAndDrop, ctrlFFindsNamesInAnyCaseAndF3GoesOnRoundTheEnds)
{
    typeName(5, "TV Power");
    typeName(300, "tv mute");
    typeName(900, "Radio");
    fillEditRecord(300, 0x93);
    clickCell(editGrid(), 0);
    editGrid()->setFocus();
    QTest::keyClick(editGrid(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(findField()->isVisible());
    EXPECT_TRUE(findField()->hasFocus());
    EXPECT_TRUE(findField()->isClearButtonEnabled()); // made when the field is first opened

    QTest::keyClicks(findField(), "Tv");
    EXPECT_EQ(editGrid()->currentRow(), 5);
    QTest::keyClick(findField(), Qt::Key_F3);
    EXPECT_EQ(editGrid()->currentRow(), 300);
    EXPECT_EQ(dataRow(0)[1], "93"); // the row's record is shown, as a keyboard move shows it
    QTest::keyClick(findField(), Qt::Key_F3);
    EXPECT_EQ(editGrid()->currentRow(), 5); // round past the last row
    QTest::keyClick(findField(), Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(editGrid()->currentRow(), 300);

    QTest::keyClicks(findField(), "zzz"); // nothing holds it: the row stays
    EXPECT_EQ(editGrid()->currentRow(), 300);
    QTest::keyClick(findField(), Qt::Key_Escape);
    EXPECT_FALSE(findField()->isVisible());
    EXPECT_TRUE(editGrid()->hasFocus());
}

TEST_F(FindAndDrop, ctrlFSearchesTheMasterWhenItHasTheKeyboardElseTheEditLibrary)
{
    convertButton()->setFocus(); // where the keyboard is when the window opens
    QTest::keyClick(convertButton(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(findField()->isVisible());
    EXPECT_EQ(findField()->geometry(), captionBar("editCaption")->geometry());
    QTest::keyClick(findField(), Qt::Key_Escape);

    services.fileAnswers.push_back(QString::fromStdString(writeLibrary("m.lir", "Volume +")));
    trigger("openMaster");
    typeName(0, "Volume in the edit library");
    clickCell(editGrid(), 10);
    masterGrid()->setFocus();
    QTest::keyClick(masterGrid(), Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(findField(), "volume");
    EXPECT_EQ(masterGrid()->currentRow(), 0);
    EXPECT_EQ(editGrid()->currentRow(), 10);
    EXPECT_EQ(findField()->geometry(), captionBar("masterCaption")->geometry());
}

TEST_F(FindAndDrop, aLibraryDroppedOnAGridOpensThereAndAFileOfCodesImportsAtTheRow)
{
    const std::string master = writeLibrary("master.lir", "from master");
    drop(masterGrid(), master, 3);
    EXPECT_TRUE(dropAccepted);
    EXPECT_EQ(cell(masterGrid(), 0), "from master");
    EXPECT_EQ(mainWindow->masterFileName(), master);

    const std::string list = dir.file("codes.txt");
    std::ofstream(list) << "Power: 0000 006D 0002 0000 0060 0020 0010 0100\n";
    drop(masterGrid(), list, 0); // the master takes libraries only
    EXPECT_FALSE(dropAccepted);
    drop(editGrid(), list, 40);
    EXPECT_TRUE(dropAccepted);
    EXPECT_EQ(cell(editGrid(), 40), "Power");

    const std::string edit = writeLibrary("edit.lir", "from edit");
    drop(editGrid(), edit, 0); // unsaved work: the question first; no answer is Cancel
    EXPECT_EQ(services.saveQuestions.size(), 1);
    EXPECT_EQ(cell(editGrid(), 40), "Power");
    services.saveAnswers.push_back(ui::SaveChoice::Discard);
    drop(editGrid(), edit, 0);
    EXPECT_EQ(cell(editGrid(), 0), "from edit");
    EXPECT_EQ(mainWindow->editFileName(), edit);
}

} // namespace
} // namespace tavrel::test
