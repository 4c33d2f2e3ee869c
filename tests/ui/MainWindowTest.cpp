#include "GuiFixture.h"
#include "library/CodeLibrary.h"
#include "signal/BlockText.h"
#include "ui/Layout.h"
#include "ui/TavrelApplication.h"

#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace tavrel::test {
namespace {

const char* const kExample = "0000 006D 0002 0000 0060 0020 0010 0100";

class MainWindow : public GuiFixture {
protected:
    // A library file whose record i holds bytes i+1 and is named "code i".
    std::string writeLibrary(const std::string& name)
    {
        auto library = std::make_unique<CodeLibrary>();
        NameList names;
        for (std::size_t i = 0; i < kRecordCount; ++i) {
            library->records[i].fill(static_cast<std::uint8_t>(i % 200 + 1));
            names[i] = "code " + std::to_string(i);
        }
        const std::string file = dir.file(name);
        EXPECT_FALSE(saveFile(*library, file, names));
        return file;
    }

    void openMaster(const std::string& file)
    {
        services.fileAnswers.push_back(QString::fromStdString(file));
        trigger("Open1");
    }

    void typeName(int row, const QString& name)
    {
        clickCell(form1->StringGrid3, row);
        if (!openEditor(form1->StringGrid3))
            clickCell(form1->StringGrid3, row); // a press on the current cell opens its editor
        QLineEdit* editor = openEditor(form1->StringGrid3);
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        bool ascii = true;
        for (QChar c : name)
            ascii = ascii && c.unicode() < 0x80;
        if (ascii)
            QTest::keyClicks(editor, name);
        else
            editor->insert(name); // as a paste or an input method delivers it
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the delegate commits on a queued call
    }

    void convert(const QString& text)
    {
        form1->Memo1->setPlainText(text);
        QTest::mouseClick(form1->Button1, Qt::LeftButton);
    }
};

TEST_F(MainWindow, startsWithItsLayoutLabelsEmptyDataAreaAndFocusOnConvert)
{
    using namespace ui::layout;
    EXPECT_EQ(form1->windowTitle(), "Tavrel");
    EXPECT_EQ(form1->frameGeometry().size(), QSize(kMainWidth, kMainHeight));
    EXPECT_EQ(form1->Panel1->geometry(), kPanel1);
    EXPECT_EQ(form1->Panel2->text(), "Edit File");
    EXPECT_EQ(form1->StringGrid2->geometry(), kStringGrid2);
    EXPECT_EQ(form1->StringGrid3->geometry(), kStringGrid3);
    EXPECT_EQ(form1->StringGrid1->geometry(), kStringGrid1);
    EXPECT_EQ(form1->Memo1->geometry(), kMemo1);
    EXPECT_EQ(form1->Button1->geometry(), kButton1);
    EXPECT_EQ(form1->Button1->text(), "Convert");
    EXPECT_TRUE(form1->Memo1->toPlainText().isEmpty());
    EXPECT_TRUE(form1->Memo1->font().bold());

    EXPECT_EQ(form1->StringGrid3->verticalHeader()->sectionSize(8), 24);
    EXPECT_EQ(form1->StringGrid3->verticalHeader()->sectionSize(9), 22);
    EXPECT_EQ(form1->StringGrid2->verticalHeader()->sectionSize(9), 24);
    EXPECT_EQ(form1->StringGrid2->verticalHeader()->width(), kLabelColumnWidth);
    EXPECT_EQ(form1->StringGrid2->columnWidth(0), kNameColumnWidth);
    EXPECT_EQ(form1->StringGrid1->columnWidth(15), kDataColumnWidth);
    EXPECT_EQ(form1->StringGrid1->rowHeight(15), kDataRowHeight);

    for (auto* grid : {form1->StringGrid2, form1->StringGrid3}) {
        auto* model = grid->model();
        EXPECT_EQ(model->rowCount(), 1024);
        EXPECT_EQ(model->headerData(0, Qt::Vertical).toString(), "IR# 0");
        EXPECT_EQ(model->headerData(1023, Qt::Vertical).toString(), "IR# 1023");
    }
    for (int r = 0; r < 16; ++r)
        EXPECT_EQ(dataRow(r), QStringList(16, QString())) << r;

    EXPECT_EQ(QApplication::focusWidget(), form1->Button1);
    const QList<QWidget*> order = {form1->StringGrid1, form1->Memo1, form1->StringGrid2,
                                   form1->StringGrid3, form1->Button1};
    QWidget* at = form1->Button1;
    for (QWidget* next : order) {
        at = at->nextInFocusChain();
        while (at->focusPolicy() == Qt::NoFocus || !order.contains(at))
            at = at->nextInFocusChain();
        EXPECT_EQ(at, next);
    }
}

TEST_F(MainWindow, menusHoldTheirEntriesInOrder)
{
    auto texts = [](QMenu* menu) {
        QStringList entries;
        for (QAction* a : menu->actions())
            entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return entries;
    };
    EXPECT_EQ(texts(form1->PopupMenu1), QStringList{"Open"});
    EXPECT_EQ(texts(form1->PopupMenu2),
              (QStringList{"Open", "Save", "Save As", "-", "Paste from Master File",
                           "Paste From LIR Data Area", "-", "Graph"}));
    EXPECT_EQ(texts(form1->PopupMenu3),
              (QStringList{"Graph", "Copy as Text to Clipboard", "Paste from Clipboard Text"}));
}

TEST_F(MainWindow, typicalRun_convertStoreNameSaveAndReopen)
{
    clickCell(form1->StringGrid3, 12);
    EXPECT_EQ(dataRow(0), QStringList(16, "00"));

    convert(kExample);
    EXPECT_EQ(dataRow(0).mid(0, 7), (QStringList{"78", "c1", "13", "8d", "7e", "27", "00"}));
    EXPECT_TRUE(form1->Memo1->toPlainText() == kExample);

    trigger("Graph2");
    EXPECT_TRUE(form2->isVisible());
    EXPECT_EQ(form2->windowTitle(), "Ir Data: Frequency: 38.1 Hz  Approx. Duration: 10ms");

    rightClickCell(form1->StringGrid3, 30); // the menu opens; row 12 stays current
    EXPECT_TRUE(form1->PopupMenu2->isVisible());
    form1->PopupMenu2->close();
    trigger("PasteFromDataEdit1");
    typeName(12, "TV ON");
    EXPECT_EQ(cell(form1->StringGrid3, 12), "TV ON");

    services.fileAnswers.push_back(path("mine.lir"));
    trigger("MenuItem3");
    EXPECT_TRUE(services.messages.isEmpty()) << services.messages.join('\n').toStdString();
    EXPECT_EQ(services.dialogTitles, QStringList{"Load IR Data File"});
    EXPECT_EQ(services.dialogFilters, QStringList{"Ir Files (*.lir)"});
    EXPECT_EQ(form1->Panel2->text(), "Edit File: " + path("mine.lir"));

    const auto file = readAll(dir.file("mine.lir"));
    ASSERT_EQ(file.size(), kLibraryFileSize);
    const std::size_t at = 12 * kRecordSize;
    const std::vector<std::uint8_t> code = {0x78, 0xC1, 0x13, 0x8D, 0x7E, 0x27, 0x00};
    EXPECT_TRUE(std::equal(code.begin(), code.end(), file.begin() + at));
    EXPECT_EQ(std::string(file.begin() + at + 224, file.begin() + at + 230),
              std::string("TV ON\0", 6));
    EXPECT_EQ(std::count(file.begin(), file.end(), 0),
              kLibraryFileSize - 11); // 6 code bytes, 5 letters

    // Reopened in a fresh window, the record and its name come back.
    FakeServices otherServices;
    ui::TForm1 other(otherServices);
    other.show();
    otherServices.fileAnswers.push_back(path("mine.lir"));
    other.findChild<QAction*>("MenuItem1")->trigger();
    EXPECT_EQ(other.StringGrid3->texts()->text(12, 0), "TV ON");
    EXPECT_TRUE(other.EditLibrary->records == form1->EditLibrary->records);
}

TEST_F(MainWindow, saveBeforeAnyFile_doesNothing)
{
    trigger("MenuItem2");
    EXPECT_EQ(services.dialogsAsked, 0);
    EXPECT_TRUE(services.messages.isEmpty());
    EXPECT_EQ(form1->Panel2->text(), "Edit File");
}

TEST_F(MainWindow, cancelledOrFailedOpen_changesNothing)
{
    const std::string file = writeLibrary("master.lir");
    openMaster(file);
    ASSERT_EQ(cell(form1->StringGrid2, 7), "code 7");
    const QString caption = form1->Panel1->text();
    EXPECT_EQ(caption, "Master File: " + QString::fromStdString(file));

    openMaster(""); // cancelled
    openMaster(dir.file("missing.lir"));
    openMaster(dir.path().string()); // a folder
    EXPECT_EQ(services.messages.size(), 2);
    EXPECT_TRUE(services.messages[0].contains("missing.lir")) << services.messages[0].toStdString();
    EXPECT_EQ(services.messageTitles[0], "Tavrel");
    EXPECT_EQ(cell(form1->StringGrid2, 7), "code 7");
    EXPECT_EQ(form1->Panel1->text(), caption);
    EXPECT_EQ(form1->MasterFileName(), file);
    EXPECT_EQ(form1->MasterLibrary->records[7][0], 8);
}

TEST_F(MainWindow, shortFileOpen_rewritesEveryNameCell)
{
    typeName(600, "typed before");
    std::vector<std::uint8_t> bytes(300, 0);
    std::copy_n("first", 5, bytes.begin() + kNameOffset);
    writeAll(dir.file("short.lir"), bytes);
    services.fileAnswers.push_back(path("short.lir"));
    trigger("MenuItem1");
    EXPECT_EQ(cell(form1->StringGrid3, 0), "first");
    EXPECT_EQ(cell(form1->StringGrid3, 600), "");
    EXPECT_EQ(form1->Panel2->text(), "Edit File: " + path("short.lir"));
}

TEST_F(MainWindow, failedSaveAs_keepsTheFileNameAndCaptionAndSaysWhy)
{
    services.fileAnswers.push_back(path("first.lir"));
    trigger("MenuItem3");
    ASSERT_EQ(form1->EditFileName(), dir.file("first.lir"));

    services.fileAnswers.push_back(path("no-such-folder/second.lir"));
    trigger("MenuItem3");
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_TRUE(services.messages[0].startsWith("Could not save"))
        << services.messages[0].toStdString();
    EXPECT_EQ(form1->EditFileName(), dir.file("first.lir"));
    EXPECT_EQ(form1->Panel2->text(), "Edit File: " + path("first.lir"));

    typeName(3, "later");
    trigger("MenuItem2"); // "Save" goes to the file the caption shows
    EXPECT_EQ(readAll(dir.file("first.lir"))[3 * kRecordSize + kNameOffset], 'l');
}

TEST_F(MainWindow, pasteFromMaster_rows10To12IntoEditRow500)
{
    openMaster(writeLibrary("master.lir"));
    clickCell(form1->StringGrid2, 10);
    QTest::mouseClick(form1->StringGrid2->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      cellCenter(form1->StringGrid2, 12, 0));
    clickCell(form1->StringGrid3, 500);
    const QStringList before = dataRow(0);

    trigger("MenuItem5");
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(cell(form1->StringGrid3, 500 + n), QString("code %1").arg(10 + n));
        EXPECT_EQ(form1->EditLibrary->records[500 + n], form1->MasterLibrary->records[10 + n]);
    }
    EXPECT_EQ(cell(form1->StringGrid3, 503), "");
    EXPECT_EQ(dataRow(0), before);
}

TEST_F(MainWindow, rightPress_opensTheMenuWithoutMovingTheCurrentRow)
{
    clickCell(form1->StringGrid3, 7);
    convert(kExample);
    rightClickCell(form1->StringGrid3, 2);
    EXPECT_TRUE(form1->PopupMenu2->isVisible());
    EXPECT_EQ(form1->StringGrid3->currentRow(), 7);
    EXPECT_EQ(dataRow(0)[0], "78"); // the right press showed no record
    form1->PopupMenu2->close();

    trigger("PasteFromDataEdit1");
    EXPECT_EQ(form1->EditLibrary->records[7][1], 0xC1);
    EXPECT_EQ(form1->EditLibrary->records[2][1], 0x00);

    rightClickCell(form1->StringGrid1, 3, 3);
    EXPECT_TRUE(form1->PopupMenu3->isVisible());
    form1->PopupMenu3->close();
    rightClickCell(form1->StringGrid2, 3);
    EXPECT_TRUE(form1->PopupMenu1->isVisible());
}

TEST_F(MainWindow, pasteFromDataAreaRightAfterAPress_storesTheRecordBackClamped)
{
    form1->EditLibrary->records[7].fill(0xFF);
    clickCell(form1->StringGrid3, 7);
    trigger("PasteFromDataEdit1");
    EXPECT_EQ(form1->EditLibrary->records[7][0], 250);
    EXPECT_EQ(form1->EditLibrary->records[7][100], 0xFE);
    EXPECT_EQ(cell(form1->StringGrid1, 0, 0), "ff"); // only the stored bytes are clamped
}

TEST_F(MainWindow, arrowKeys_showEachRowsRecordAsTheyPass)
{
    for (int i = 0; i < 4; ++i)
        form1->EditLibrary->records[static_cast<std::size_t>(i)].fill(
            static_cast<std::uint8_t>(0x10 + i));
    clickCell(form1->StringGrid3, 0);
    EXPECT_EQ(dataRow(0)[0], "10");
    for (int i = 1; i < 4; ++i) {
        QTest::keyClick(form1->StringGrid3, Qt::Key_Down);
        EXPECT_EQ(form1->StringGrid3->currentRow(), i);
        EXPECT_EQ(dataRow(0)[0], QString::number(0x10 + i, 16));
        EXPECT_EQ(dataRow(15)[15], QString::number(0x10 + i, 16)); // the name field shows too
    }

    // Inside an open editor Up moves the current cell too, and the name typed stays.
    typeName(3, "abc");
    clickCell(form1->StringGrid3, 3);
    QLineEdit* editor = openEditor(form1->StringGrid3);
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Up);
    EXPECT_EQ(form1->StringGrid3->currentRow(), 2);
    EXPECT_EQ(dataRow(0)[0], "12");
    EXPECT_EQ(cell(form1->StringGrid3, 3), "abc");
}

TEST_F(MainWindow, pressInsideAnOpenEditor_showsNoRecord)
{
    form1->EditLibrary->records[4].fill(0x44);
    typeName(4, "abc");
    clickCell(form1->StringGrid3, 4);
    clickCell(form1->StringGrid3, 4); // editor open again
    QLineEdit* editor = openEditor(form1->StringGrid3);
    ASSERT_NE(editor, nullptr);
    form1->StringGrid1->texts()->setText(0, 0, "changed");
    QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(cell(form1->StringGrid1, 0, 0), "changed");
}

TEST_F(MainWindow, textInAnOpenEditorIsTheCellsText)
{
    // A name typed but not yet confirmed is saved all the same.
    clickCell(form1->StringGrid3, 2);
    QTest::keyClick(form1->StringGrid3, Qt::Key_Return); // Enter opens the editor
    QLineEdit* editor = openEditor(form1->StringGrid3);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "Mute");
    services.fileAnswers.push_back(path("open-editor.lir"));
    trigger("MenuItem3");
    EXPECT_EQ(readAll(dir.file("open-editor.lir"))[2 * kRecordSize + kNameOffset + 3], 'e');

    // Escape brings back the text from before the editor opened.
    QTest::keyClicks(editor, "d");
    EXPECT_EQ(cell(form1->StringGrid3, 2), "Muted");
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(cell(form1->StringGrid3, 2), "");
}

TEST_F(MainWindow, commandRewritingACellBeingEdited_showsItsNewText)
{
    // The data area's own menu leaves its editor open while the paste rewrites the cells.
    form1->StringGrid1->setCurrentIndex(form1->StringGrid1->model()->index(0, 1));
    QTest::keyClick(form1->StringGrid1, Qt::Key_Return);
    services.clipboard = "78 c1";
    trigger("PastefromClipboard1");
    QLineEdit* editor = openEditor(form1->StringGrid1);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "c1");
    form1->StringGrid1->setCurrentIndex(form1->StringGrid1->model()->index(2, 2)); // closes it
    QCoreApplication::processEvents();
    EXPECT_EQ(cell(form1->StringGrid1, 0, 1), "c1");
}

TEST_F(MainWindow, clipboardCopyAndPaste)
{
    trigger("CopytoClipboard1");
    EXPECT_EQ(services.clipboard, QString(256, ' ')); // the untouched area: 256 blanks

    services.clipboard = "\"1 2 3\" 1ff 0a \xE9";
    trigger("PastefromClipboard1");
    EXPECT_EQ(dataRow(0).mid(0, 7), (QStringList{"1", "2", "3", "1ff", "a", "0", "0"}));

    services.clipboard.reset(); // no text on the clipboard
    trigger("PastefromClipboard1");
    EXPECT_EQ(dataRow(0), QStringList(16, "0"));

    convert(kExample);
    trigger("CopytoClipboard1");
    ASSERT_TRUE(services.clipboard.has_value());
    EXPECT_TRUE(services.clipboard->startsWith("78 c1 13 8d 7e 27 00 00 "));
    EXPECT_EQ(services.clipboard->size(), 768);
}

TEST_F(MainWindow, invalidPronto_showsTheMessageAndKeepsTheDataArea)
{
    convert(kExample);
    const QStringList before = dataRow(0);
    for (const char* text : {"", "0100 006D 0000 0000", "0000 0000 0001 0000"}) {
        convert(text);
        EXPECT_EQ(form1->Memo1->toPlainText(), text);
    }
    EXPECT_EQ(services.messages, QStringList(3, " Invalid Pronto Format! "));
    EXPECT_EQ(services.messageTitles, QStringList(3, "Tavrel"));
    EXPECT_EQ(dataRow(0), before);
}

TEST_F(MainWindow, namesKeepTheirWindowsLettersThroughSaveAndOpen)
{
    typeName(0, QString::fromUtf8("Café € ß"));
    typeName(1, QString::fromUtf8("日本")); // outside the code page
    services.fileAnswers.push_back(path("letters.lir"));
    trigger("MenuItem3");
    const auto file = readAll(dir.file("letters.lir"));
    EXPECT_EQ(std::string(file.begin() + 224, file.begin() + 232), "Caf\xE9 \x80 \xDF");
    EXPECT_EQ(std::string(file.begin() + 256 + 224, file.begin() + 256 + 227),
              std::string("??\0", 3));

    services.fileAnswers.push_back(path("letters.lir"));
    trigger("Open1");
    EXPECT_EQ(cell(form1->StringGrid2, 0), QString::fromUtf8("Café € ß"));
}

TEST_F(MainWindow, exceptionInAHandler_isShownAndTheLoopGoesOn)
{
    auto* app = qobject_cast<ui::TavrelApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    app->setServices(&services);
    struct Thrower : QObject {
        bool event(QEvent*) override { throw std::runtime_error("record 9 is out of range"); }
    } thrower;
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    app->setServices(nullptr);
    EXPECT_EQ(services.messages, QStringList{"record 9 is out of range."});
    EXPECT_EQ(services.messageTitles, QStringList{"Tavrel"});
    EXPECT_EQ(ui::TavrelApplication::exceptionText("Done."), "Done.");
}

TEST_F(MainWindow, smallWindowScrollsAndAScreenshotIsTaken)
{
    convert(kExample);
    QDir().mkpath(TAVREL_SCREENSHOT_DIR);
    EXPECT_TRUE(form1->grab().save(TAVREL_SCREENSHOT_DIR "/main-window.png"));

    form1->resize(500, 400);
    QCoreApplication::processEvents();
    EXPECT_TRUE(form1->ScrollBox->verticalScrollBar()->isVisible());
}

} // namespace
} // namespace tavrel::test
