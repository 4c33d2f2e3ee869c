#include "GuiFixture.h"
#include "library/CodeLibrary.h"
#include "signal/BlockText.h"
#include "ui/TavrelApplication.h"

#include <QAbstractItemDelegate>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

namespace tavrel::test {
namespace {

const char* const kExample = "0000 006D 0002 0000 0060 0020 0010 0100";

class MainWindowTest : public GuiFixture {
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
        trigger("openMaster");
    }

    void typeName(int row, const QString& name)
    {
        clickCell(editGrid(), row);
        if (!openEditor(editGrid()))
            clickCell(editGrid(), row); // a press on the current cell opens its editor
        QLineEdit* editor = openEditor(editGrid());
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
        prontoBox()->setPlainText(text);
        QTest::mouseClick(convertButton(), Qt::LeftButton);
    }
};

TEST_F(MainWindowTest, startsWithItsLayoutLabelsEmptyDataAreaAndFocusOnConvert)
{
    // Pixels at 96 dpi within the window's client area: left, top, width, height.
    EXPECT_EQ(mainWindow->windowTitle(), "Tavrel");
    EXPECT_EQ(mainWindow->frameGeometry().size(), QSize(736, 717));
    EXPECT_EQ(captionBar("masterCaption")->geometry(), QRect(24, 8, 337, 17));
    EXPECT_EQ(captionBar("editCaption")->geometry(), QRect(360, 8, 337, 17));
    EXPECT_EQ(captionBar("editCaption")->text(), "Edit File");
    EXPECT_EQ(captionBar("dataCaption")->geometry(), QRect(24, 296, 673, 17));
    EXPECT_EQ(captionBar("prontoCaption")->geometry(), QRect(24, 552, 673, 17));
    EXPECT_EQ(masterGrid()->geometry(), QRect(24, 32, 337, 249));
    EXPECT_EQ(editGrid()->geometry(), QRect(360, 32, 337, 249));
    EXPECT_EQ(dataArea()->geometry(), QRect(24, 320, 673, 209));
    EXPECT_EQ(prontoBox()->geometry(), QRect(24, 576, 601, 89));
    EXPECT_EQ(convertButton()->geometry(), QRect(640, 576, 57, 89));
    EXPECT_EQ(convertButton()->text(), "Convert");
    EXPECT_TRUE(prontoBox()->toPlainText().isEmpty());

    EXPECT_EQ(editGrid()->verticalHeader()->sectionSize(8), 24);
    EXPECT_EQ(editGrid()->verticalHeader()->sectionSize(9), 22);
    EXPECT_EQ(masterGrid()->verticalHeader()->sectionSize(9), 24);
    EXPECT_EQ(masterGrid()->verticalHeader()->width(), 64);
    EXPECT_EQ(masterGrid()->columnWidth(0), 281);
    EXPECT_EQ(dataArea()->columnWidth(15), 39);
    EXPECT_EQ(dataArea()->rowHeight(15), 24);

    for (auto* grid : {masterGrid(), editGrid()}) {
        auto* model = grid->model();
        EXPECT_EQ(model->rowCount(), 1024);
        EXPECT_EQ(model->headerData(0, Qt::Vertical).toString(), "IR# 0");
        EXPECT_EQ(model->headerData(1023, Qt::Vertical).toString(), "IR# 1023");
    }
    for (int r = 0; r < 16; ++r)
        EXPECT_EQ(dataRow(r), QStringList(16, QString())) << r;

    EXPECT_EQ(QApplication::focusWidget(), convertButton());
    const QList<QWidget*> order = {dataArea(), prontoBox(), masterGrid(), editGrid(),
                                   convertButton()};
    QWidget* at = convertButton();
    for (QWidget* next : order) {
        at = at->nextInFocusChain();
        while (at->focusPolicy() == Qt::NoFocus || !order.contains(at))
            at = at->nextInFocusChain();
        EXPECT_EQ(at, next);
    }
}

TEST_F(MainWindowTest, menusHoldTheirEntriesInOrder)
{
    auto texts = [](QMenu* menu) {
        QStringList entries;
        for (QAction* a : menu->actions())
            entries << (a->isSeparator() ? QStringLiteral("-") : QString(a->text()).remove('&'));
        return entries;
    };
    EXPECT_EQ(texts(menu("masterMenu")),
              (QStringList{"Open", "-", QString::fromUtf8("Find\u2026"), "-",
                           QString::fromUtf8("Send to Transmitter\u2026")}));
    // The entries every library tool has come after the grid's own, at the end.
    EXPECT_EQ(texts(menu("editMenu")), (QStringList{"Open",
                                                    "Save",
                                                    "Save As",
                                                    "-",
                                                    "Paste from Master File",
                                                    "Paste From LIR Data Area",
                                                    "-",
                                                    "Graph",
                                                    "-",
                                                    QString::fromUtf8("Learn\u2026"),
                                                    QString::fromUtf8("Send to Transmitter\u2026"),
                                                    "-",
                                                    QString::fromUtf8("Import Codes\u2026"),
                                                    QString::fromUtf8("Export Codes\u2026"),
                                                    "-",
                                                    "New",
                                                    "Clear",
                                                    QString::fromUtf8("Find\u2026"),
                                                    "-",
                                                    "Undo",
                                                    "Redo"}));
    EXPECT_EQ(
        texts(menu("dataMenu")),
        (QStringList{"Graph", "Copy as Text to Clipboard", "Copy as", "Paste from Clipboard Text",
                     "-", QString::fromUtf8("New Code from Protocol\u2026"),
                     QString::fromUtf8("Learn\u2026"),
                     QString::fromUtf8("Send to Transmitter\u2026"), "-", "Undo", "Redo"}));
    // One entry for each format that has a text of one code, in the format table's order.
    EXPECT_EQ(texts(menu("copyAsMenu")), (QStringList{"Pronto", "Flipper entry", "Broadlink",
                                                      QString::fromUtf8("Global Cach\u00e9")}));
}

TEST_F(MainWindowTest, typicalRun_convertStoreNameSaveAndReopen)
{
    clickCell(editGrid(), 12);
    EXPECT_EQ(dataRow(0), QStringList(16, "00"));

    convert(kExample);
    EXPECT_EQ(dataRow(0).mid(0, 7), (QStringList{"78", "c1", "13", "8d", "7e", "27", "00"}));
    EXPECT_TRUE(prontoBox()->toPlainText() == kExample);

    trigger("showGraphFromEditGrid");
    EXPECT_TRUE(graphWindow->isVisible());
    EXPECT_EQ(graphWindow->windowTitle(), "Ir Data: Frequency: 38.1 kHz  Approx. Duration: 10ms");

    rightClickCell(editGrid(), 30); // the menu opens; row 12 stays current
    EXPECT_TRUE(menu("editMenu")->isVisible());
    menu("editMenu")->close();
    trigger("pasteFromDataArea");
    typeName(12, "TV ON");
    EXPECT_EQ(cell(editGrid(), 12), "TV ON");

    services.fileAnswers.push_back(path("mine.lir"));
    trigger("saveEditAs");
    EXPECT_TRUE(services.messages.isEmpty()) << services.messages.join('\n').toStdString();
    EXPECT_EQ(services.dialogTitles, QStringList{"Save IR Data File"});
    EXPECT_EQ(services.dialogFilters, QStringList{"Ir Files (*.lir)"});
    EXPECT_EQ(captionBar("editCaption")->text(), "Edit File: " + path("mine.lir"));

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
    ui::MainWindow other(otherServices);
    other.show();
    otherServices.fileAnswers.push_back(path("mine.lir"));
    other.findChild<QAction*>("openEdit")->trigger();
    EXPECT_EQ(other.editDocument().name(12), "TV ON");
    EXPECT_TRUE(other.editLibrary().records == mainWindow->editLibrary().records);
}

TEST_F(MainWindowTest, saveBeforeAnyFile_asksForOneAsSaveAsDoes)
{
    typeName(3, "Power");
    trigger("saveEdit"); // cancelled: nothing is written and nothing changes
    EXPECT_EQ(services.dialogTitles, QStringList{"Save IR Data File"});
    EXPECT_TRUE(services.messages.isEmpty());
    EXPECT_EQ(captionBar("editCaption")->text(), "Edit File");
    EXPECT_TRUE(mainWindow->hasUnsavedChanges());

    services.fileAnswers.push_back(path("first.lir"));
    trigger("saveEdit");
    EXPECT_EQ(captionBar("editCaption")->text(), "Edit File: " + path("first.lir"));
    EXPECT_FALSE(mainWindow->hasUnsavedChanges());
    EXPECT_EQ(readAll(dir.file("first.lir")).size(), kLibraryFileSize);
}

TEST_F(MainWindowTest, cancelledOrFailedOpen_changesNothing)
{
    const std::string file = writeLibrary("master.lir");
    openMaster(file);
    ASSERT_EQ(cell(masterGrid(), 7), "code 7");
    const QString caption = captionBar("masterCaption")->text();
    EXPECT_EQ(caption, "Master File: " + QString::fromStdString(file));

    openMaster(""); // cancelled
    openMaster(dir.file("missing.lir"));
    openMaster(dir.path().string()); // a folder
    EXPECT_EQ(services.messages.size(), 2);
    EXPECT_TRUE(services.messages[0].contains("missing.lir")) << services.messages[0].toStdString();
    EXPECT_EQ(services.messageTitles[0], "Tavrel");
    EXPECT_EQ(cell(masterGrid(), 7), "code 7");
    EXPECT_EQ(captionBar("masterCaption")->text(), caption);
    EXPECT_EQ(mainWindow->masterFileName(), file);
    EXPECT_EQ(mainWindow->masterLibrary().records[7][0], 8);
}

TEST_F(MainWindowTest, shortFileOpen_rewritesEveryNameCell)
{
    typeName(600, "typed before");
    services.saveAnswers.push_back(ui::SaveChoice::Discard);
    std::vector<std::uint8_t> bytes(300, 0);
    std::copy_n("first", 5, bytes.begin() + kNameOffset);
    writeAll(dir.file("short.lir"), bytes);
    services.fileAnswers.push_back(path("short.lir"));
    trigger("openEdit");
    EXPECT_EQ(cell(editGrid(), 0), "first");
    EXPECT_EQ(cell(editGrid(), 600), "");
    EXPECT_EQ(captionBar("editCaption")->text(), "Edit File: " + path("short.lir"));
}

TEST_F(MainWindowTest, failedSaveAs_keepsTheFileNameAndCaptionAndSaysWhy)
{
    services.fileAnswers.push_back(path("first.lir"));
    trigger("saveEditAs");
    ASSERT_EQ(mainWindow->editFileName(), dir.file("first.lir"));

    services.fileAnswers.push_back(path("no-such-folder/second.lir"));
    trigger("saveEditAs");
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_TRUE(services.messages[0].startsWith("Could not save"))
        << services.messages[0].toStdString();
    EXPECT_EQ(mainWindow->editFileName(), dir.file("first.lir"));
    EXPECT_EQ(captionBar("editCaption")->text(), "Edit File: " + path("first.lir"));

    typeName(3, "later");
    trigger("saveEdit"); // "Save" goes to the file the caption shows
    EXPECT_EQ(readAll(dir.file("first.lir"))[3 * kRecordSize + kNameOffset], 'l');
}

TEST_F(MainWindowTest, pasteFromMaster_rows10To12IntoEditRow500)
{
    openMaster(writeLibrary("master.lir"));
    clickCell(masterGrid(), 10);
    QTest::mouseClick(masterGrid()->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      cellCenter(masterGrid(), 12, 0));
    clickCell(editGrid(), 500);

    trigger("pasteFromMaster");
    for (std::size_t n = 0; n < 3; ++n) {
        EXPECT_EQ(cell(editGrid(), 500 + static_cast<int>(n)), QString("code %1").arg(10 + n));
        EXPECT_EQ(mainWindow->editLibrary().records[500 + n],
                  mainWindow->masterLibrary().records[10 + n]);
    }
    EXPECT_EQ(cell(editGrid(), 503), "");
    // The data area showed row 500, and shows it as it now stands.
    EXPECT_EQ(readBytes(dataArea()->cells()), mainWindow->masterLibrary().records[10]);
}

TEST_F(MainWindowTest, rightPress_opensTheMenuWithoutMovingTheCurrentRow)
{
    clickCell(editGrid(), 7);
    convert(kExample);
    rightClickCell(editGrid(), 2);
    EXPECT_TRUE(menu("editMenu")->isVisible());
    EXPECT_EQ(editGrid()->currentRow(), 7);
    EXPECT_EQ(dataRow(0)[0], "78"); // the right press showed no record
    menu("editMenu")->close();

    trigger("pasteFromDataArea");
    EXPECT_EQ(mainWindow->editLibrary().records[7][1], 0xC1);
    EXPECT_EQ(mainWindow->editLibrary().records[2][1], 0x00);

    rightClickCell(dataArea(), 3, 3);
    EXPECT_TRUE(menu("dataMenu")->isVisible());
    menu("dataMenu")->close();
    rightClickCell(masterGrid(), 3);
    EXPECT_TRUE(menu("masterMenu")->isVisible());
}

TEST_F(MainWindowTest, pasteFromDataAreaRightAfterAPress_storesTheRecordBackClamped)
{
    fillEditRecord(7, 0xFF);
    clickCell(editGrid(), 7);
    trigger("pasteFromDataArea");
    EXPECT_EQ(mainWindow->editLibrary().records[7][0], 250);
    EXPECT_EQ(mainWindow->editLibrary().records[7][100], 0xFE);
    EXPECT_EQ(cell(dataArea(), 0, 0), "ff"); // only the stored bytes are clamped
}

TEST_F(MainWindowTest, arrowKeys_showEachRowsRecordAsTheyPass)
{
    for (int i = 0; i < 4; ++i)
        fillEditRecord(static_cast<std::size_t>(i), static_cast<std::uint8_t>(0x10 + i));
    clickCell(editGrid(), 0);
    EXPECT_EQ(dataRow(0)[0], "10");
    for (int i = 1; i < 4; ++i) {
        QTest::keyClick(editGrid(), Qt::Key_Down);
        EXPECT_EQ(editGrid()->currentRow(), i);
        EXPECT_EQ(dataRow(0)[0], QString::number(0x10 + i, 16));
        EXPECT_EQ(dataRow(15)[15], QString::number(0x10 + i, 16)); // the name field shows too
    }

    // Inside an open editor Up moves the current cell too, and the name typed stays.
    typeName(3, "abc");
    clickCell(editGrid(), 3);
    QLineEdit* editor = openEditor(editGrid());
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Up);
    EXPECT_EQ(editGrid()->currentRow(), 2);
    EXPECT_EQ(dataRow(0)[0], "12");
    EXPECT_EQ(cell(editGrid(), 3), "abc");
}

TEST_F(MainWindowTest, doubleClickOnARow_showsItsRecordAndOpensTheNameEditor)
{
    fillEditRecord(5, 0x55);
    // Through the window, so the window system's press, release, press, release arrive.
    const QPoint at = editGrid()->viewport()->mapTo(mainWindow.get(), cellCenter(editGrid(), 5, 0));
    QTest::mouseDClick(mainWindow->windowHandle(), Qt::LeftButton, {}, at);
    EXPECT_EQ(editGrid()->currentRow(), 5);
    EXPECT_EQ(dataRow(0)[0], "55");
    QLineEdit* editor = openEditor(editGrid());
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "Power");
    EXPECT_EQ(cell(editGrid(), 5), "Power");
}

TEST_F(MainWindowTest, pageKeysInsideAnOpenEditor_moveTheRowAndShowItsRecord)
{
    for (std::size_t i = 0; i < kRecordCount; ++i)
        fillEditRecord(i, static_cast<std::uint8_t>(i));
    typeName(20, "kept");
    clickCell(editGrid(), 20);
    QLineEdit* editor = openEditor(editGrid());
    ASSERT_NE(editor, nullptr);

    QTest::keyClick(editor, Qt::Key_PageDown);
    const int down = editGrid()->currentRow();
    EXPECT_GT(down, 25); // a page is about ten rows of the grid
    EXPECT_EQ(dataRow(0)[0], QString::number(down, 16));

    QTest::keyClick(editGrid(), Qt::Key_PageUp);
    EXPECT_LT(editGrid()->currentRow(), down);
    EXPECT_EQ(dataRow(0)[0], QString("%1").arg(editGrid()->currentRow(), 2, 16, QChar('0')));
    EXPECT_EQ(cell(editGrid(), 20), "kept");
}

TEST_F(MainWindowTest, shiftArrowsExtendTheMasterSelection_forPasteFromMaster)
{
    openMaster(writeLibrary("master.lir"));
    clickCell(masterGrid(), 10);
    QTest::keyClick(masterGrid(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(masterGrid(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(masterGrid()->selectedRows(), std::make_pair(10, 12));

    clickCell(editGrid(), 40);
    trigger("pasteFromMaster");
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(cell(editGrid(), 40 + n), QString("code %1").arg(10 + n));
    EXPECT_EQ(cell(editGrid(), 43), "");

    // Shift with Up shrinks it again from the same anchor.
    QTest::keyClick(masterGrid(), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(masterGrid()->selectedRows(), std::make_pair(10, 11));
}

TEST_F(MainWindowTest, pressInsideAnOpenEditor_showsNoRecord)
{
    fillEditRecord(4, 0x44);
    typeName(4, "abc");
    clickCell(editGrid(), 4);
    clickCell(editGrid(), 4); // editor open again
    QLineEdit* editor = openEditor(editGrid());
    ASSERT_NE(editor, nullptr);
    dataArea()->texts()->setText(0, 0, "changed");
    QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(cell(dataArea(), 0, 0), "changed");
}

TEST_F(MainWindowTest, textInAnOpenEditorIsTheCellsText)
{
    // A name typed but not yet confirmed is saved all the same.
    clickCell(editGrid(), 2);
    QTest::keyClick(editGrid(), Qt::Key_Return); // Enter opens the editor
    QLineEdit* editor = openEditor(editGrid());
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "Mute");
    services.fileAnswers.push_back(path("open-editor.lir"));
    trigger("saveEditAs");
    EXPECT_EQ(readAll(dir.file("open-editor.lir"))[2 * kRecordSize + kNameOffset + 3], 'e');

    // Escape brings back the text from before the editor opened.
    QTest::keyClicks(editor, "d");
    EXPECT_EQ(cell(editGrid(), 2), "Muted");
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(cell(editGrid(), 2), "");
}

TEST_F(MainWindowTest, commandRewritingACellBeingEdited_showsItsNewText)
{
    // The data area's own menu leaves its editor open while the paste rewrites the cells.
    dataArea()->setCurrentIndex(dataArea()->model()->index(0, 1));
    QTest::keyClick(dataArea(), Qt::Key_Return);
    services.clipboard = "78 c1";
    trigger("pasteDataArea");
    QLineEdit* editor = openEditor(dataArea());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "c1");
    dataArea()->setCurrentIndex(dataArea()->model()->index(2, 2)); // closes it
    QCoreApplication::processEvents();
    EXPECT_EQ(cell(dataArea(), 0, 1), "c1");
}

TEST_F(MainWindowTest, clipboardCopyAndPaste)
{
    trigger("copyDataArea");
    EXPECT_EQ(services.clipboard, QString(256, ' ')); // the untouched area: 256 blanks

    services.clipboard = "\"1 2 3\" 1ff 0a \xE9";
    trigger("pasteDataArea");
    EXPECT_EQ(dataRow(0).mid(0, 7), (QStringList{"1", "2", "3", "1ff", "a", "0", "0"}));

    services.clipboard.reset(); // no text on the clipboard: nothing is pasted, and a box says so
    trigger("pasteDataArea");
    EXPECT_EQ(dataRow(0).mid(0, 7), (QStringList{"1", "2", "3", "1ff", "a", "0", "0"}));
    EXPECT_EQ(services.messages.value(0), "Nothing was pasted: the clipboard holds no text.");

    convert(kExample);
    trigger("copyDataArea");
    ASSERT_TRUE(services.clipboard.has_value());
    EXPECT_TRUE(services.clipboard->startsWith("78 c1 13 8d 7e 27 00 00 "));
    EXPECT_EQ(services.clipboard->size(), 768);
}

TEST_F(MainWindowTest, invalidPronto_showsTheMessageAndKeepsTheDataArea)
{
    convert(kExample);
    const QStringList before = dataRow(0);
    for (const char* text : {"", "0100 006D 0000 0000", "0000 0000 0001 0000"}) {
        convert(text);
        EXPECT_EQ(prontoBox()->toPlainText(), text);
    }
    EXPECT_EQ(services.messages, QStringList(3, " Invalid Pronto Format! "));
    EXPECT_EQ(services.messageTitles, QStringList(3, "Tavrel"));
    EXPECT_EQ(dataRow(0), before);
}

TEST_F(MainWindowTest, codeTooLongForOneBlock_isShownCutAndSaysHowMuchWasKept)
{
    struct Case {
        int pairs; // of "3 3", two element bytes each; the block holds 255
        std::string tail;
        bool tooLong;
    };
    for (const Case& c : std::vector<Case>{{127, "", false},
                                           {127, " 3", false}, // exactly full
                                           {127, " 3 3", true},
                                           {240, "", true}}) {
        services.messages.clear();
        const int declared = c.pairs + (c.tail.empty() ? 0 : 1);
        QString text = QString("0000 006D %1 0000").arg(declared, 4, 16, QChar('0'));
        for (int i = 0; i < c.pairs; ++i)
            text += " 3 3";
        convert(text + QString::fromStdString(c.tail));
        EXPECT_EQ(dataRow(0)[1], "84") << c.pairs; // the block is shown either way
        if (!c.tooLong) {
            // Nothing is cut; a header that declares a pair the text lacks is worth a word.
            const QStringList expected =
                c.tail.empty()
                    ? QStringList{}
                    : QStringList{"declares 128 + 0 pairs, holds 127 and a word: cut short?"};
            EXPECT_EQ(services.messages.join('|').toStdString(), expected.join('|').toStdString())
                << c.pairs;
            continue;
        }
        ASSERT_EQ(services.messages.size(), 1) << c.pairs;
        EXPECT_EQ(services.messageTitles.last(), "Tavrel");
        EXPECT_TRUE(services.messages[0].contains(QString("127 of its %1 pairs").arg(declared)))
            << services.messages[0].toStdString();
        EXPECT_NE(dataRow(15)[15], "00");
    }
}

TEST_F(MainWindowTest, returnOrEnterOnTheFocusedConvertButtonConverts)
{
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        dataArea()->showCells(CellTexts{});
        prontoBox()->setPlainText(kExample);
        convertButton()->setFocus();
        QTest::keyClick(convertButton(), key);
        EXPECT_EQ(dataRow(0)[1], "c1") << key;
    }
}

TEST_F(MainWindowTest, openListsAllFilesAfterLibraries_saveAsLibrariesOnly)
{
    trigger("openMaster");
    trigger("openEdit");
    trigger("saveEditAs");
    EXPECT_EQ(services.dialogFilters,
              (QStringList{"Ir Files (*.lir);;All files (*)", "Ir Files (*.lir);;All files (*)",
                           "Ir Files (*.lir)"}));
}

TEST_F(MainWindowTest, namesKeepTheirCodePageLettersThroughSaveAndOpen)
{
    typeName(0, QString::fromUtf8("Café € ß"));
    typeName(1, QString::fromUtf8("日本")); // outside the code page
    services.fileAnswers.push_back(path("letters.lir"));
    trigger("saveEditAs");
    const auto file = readAll(dir.file("letters.lir"));
    EXPECT_EQ(std::string(file.begin() + 224, file.begin() + 232), "Caf\xE9 \x80 \xDF");
    EXPECT_EQ(std::string(file.begin() + 256 + 224, file.begin() + 256 + 227),
              std::string("??\0", 3));

    services.fileAnswers.push_back(path("letters.lir"));
    trigger("openMaster");
    EXPECT_EQ(cell(masterGrid(), 0), QString::fromUtf8("Café € ß"));
}

TEST_F(MainWindowTest, exceptionInAHandler_isShownAndTheLoopGoesOn)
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

TEST_F(MainWindowTest, smallWindowScrolls)
{
    mainWindow->resize(500, 400);
    QCoreApplication::processEvents();
    EXPECT_TRUE(control<QScrollArea>("scrollBox")->verticalScrollBar()->isVisible());
}

// Typing on a grid starts over the name or the cell, and the window says so.
TEST_F(MainWindowTest, typingOnAGridSaysItReplacesTheName)
{
    auto* note = control<QLabel>("noteBar");
    typeName(3, "Power");
    clickCell(editGrid(), 3);
    editGrid()->setFocus();
    QTest::keyClick(editGrid(), Qt::Key_V);
    QLineEdit* editor = openEditor(editGrid());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "v");
    ASSERT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().startsWith("Typing replaces the name of row 3: Escape brings it back"))
        << note->text().toStdString();
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(cell(editGrid(), 3), "Power");

    note->hide();
    QTest::keyClick(editGrid(), Qt::Key_F2); // editing the name as it is: no note
    EXPECT_NE(openEditor(editGrid()), nullptr);
    EXPECT_FALSE(note->isVisible());
}

// A 1366 x 768 screen at scale 2 (683 x 384 in the window's pixels), run in a process of its
// own as the scale is fixed at start: the window fits the screen, every control scrolls into
// view, a control reached from the keyboard is scrolled to, and a note is seen wherever the
// window is scrolled.
constexpr const char* kSmallScreen = "TAVREL_MAIN_SMALL_SCREEN";

TEST_F(MainWindowTest, onASmallScreenAtScaleTwoEveryControlCanBeReached)
{
    if (rerunOnSmallScreen(kSmallScreen))
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_EQ(screen->availableGeometry(), QRect(0, 0, 683, 384));
    EXPECT_TRUE(screen->availableGeometry().contains(mainWindow->frameGeometry()));
    auto* box = control<QScrollArea>("scrollBox");
    QWidget* viewport = box->viewport();
    auto shownWhole = [viewport](QWidget* widget) {
        const QRect at(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
        return viewport->rect().contains(at);
    };
    auto seen = [viewport](QWidget* widget) {
        const QRect at(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
        return viewport->rect().intersects(at);
    };
    EXPECT_FALSE(seen(convertButton())); // the window starts at its top left
    prontoBox();                         // as its first use makes it
    for (const char* name :
         {"masterCaption", "editCaption", "masterGrid", "editGrid", "dataCaption", "dataArea",
          "prontoCaption", "prontoBox", "convertButton"}) {
        auto* widget = control<QWidget>(name);
        box->ensureWidgetVisible(widget, 0, 0); // as Tab does: its current cell or cursor
        EXPECT_TRUE(seen(widget)) << name;
        EXPECT_GE(widget->mapTo(viewport, QPoint(0, 0)).y(), -widget->height() / 2) << name;
    }
    EXPECT_TRUE(shownWhole(convertButton()));

    // Ctrl+F from the data area at the foot: the find field over the caption comes into view.
    box->ensureWidgetVisible(prontoBox());
    dataArea()->setFocus();
    trigger("findInEdit");
    auto* find = control<QLineEdit>("findField");
    EXPECT_TRUE(find->hasFocus());
    EXPECT_TRUE(seen(find));
    EXPECT_GE(find->mapTo(viewport, QPoint(0, 0)).y(), 0);

    // A note while the Pronto caption is scrolled away stands where it is seen.
    box->verticalScrollBar()->setValue(0);
    box->horizontalScrollBar()->setValue(0);
    clickCell(editGrid(), 2);
    typeName(2, "x");
    QTest::keyClick(editGrid(), Qt::Key_A);
    auto* note = control<QLabel>("noteBar");
    ASSERT_TRUE(note->isVisible());
    EXPECT_TRUE(shownWhole(note) || (seen(note) && note->width() >= viewport->width()))
        << note->geometry().x() << "," << note->geometry().y();
}

} // namespace
} // namespace tavrel::test
