// The data area shows the edit grid's current row as it stands: after Open, New, an import, a
// drop and an undo it never shows a row of another file or another moment. A code made in the
// data area and stored in no row is never lost to a click: the click shows the row, and the
// code is one undo away.
#include "GuiFixture.h"
#include "TestCodes.h"
#include "library/CodeLibrary.h"
#include "signal/BlockText.h"
#include "signal/ProntoConverter.h"
#include "ui/ProtocolDialog.h"

#include <QComboBox>
#include <QDropEvent>
#include <QMimeData>
#include <QSpinBox>

#include <fstream>

namespace tavrel::test {
namespace {

class DataAreaFollows : public GuiFixture {
protected:
    // A library whose row `row` holds `code`, named `name`.
    std::string writeLibrary(const std::string& file, std::size_t row, const char* code,
                             const char* name)
    {
        auto library = std::make_unique<CodeLibrary>();
        putBlock(*library, row, *convertPronto(code));
        NameList names;
        names[row] = name;
        EXPECT_FALSE(saveFile(*library, dir.file(file), names));
        return dir.file(file);
    }
    SignalBlock shown() { return readBytes(dataArea()->cells()); }
    // A block's code: its carrier and element bytes, without the name field.
    static std::vector<std::uint8_t> code(const SignalBlock& block)
    {
        return {block.begin(), block.begin() + kNameOffset};
    }
    SignalBlock record(std::size_t row)
    {
        SignalBlock bytes;
        const auto stored = mainWindow->editDocument().record(row);
        std::copy(stored.begin(), stored.end(), bytes.begin());
        return bytes;
    }
    void convert(const char* code)
    {
        prontoBox()->setPlainText(QString::fromLatin1(code));
        QTest::mouseClick(convertButton(), Qt::LeftButton);
    }
    QLabel* note() { return control<QLabel>("noteBar"); }
};

TEST_F(DataAreaFollows, openNewImportDropAndUndoShowTheCurrentRowAsItStands)
{
    const std::string first = writeLibrary("first.lir", 2, kNecCode, "NEC");
    const std::string second = writeLibrary("second.lir", 2, kExampleCode, "Example");
    services.fileAnswers.push_back(QString::fromStdString(first));
    trigger("openEdit");
    clickCell(editGrid(), 2);
    ASSERT_EQ(code(shown()), code(*convertPronto(kNecCode)));

    // Open: the same row of the other file, never the first file's bytes.
    services.fileAnswers.push_back(QString::fromStdString(second));
    trigger("openEdit");
    EXPECT_EQ(shown(), record(2));
    EXPECT_EQ(code(shown()), code(*convertPronto(kExampleCode)));
    trigger("showGraph");
    EXPECT_TRUE(graphWindow->windowTitle().contains("38.1 kHz"))
        << graphWindow->windowTitle().toStdString();

    // New: the empty row.
    trigger("newEdit");
    EXPECT_EQ(shown(), SignalBlock{});

    // An import from the current row: the imported code; its undo: the row as it was.
    const std::string list = dir.file("codes.txt");
    std::ofstream(list) << "Power: " << kNecCode << "\n";
    clickCell(editGrid(), 7);
    services.fileAnswers.push_back(QString::fromStdString(list));
    trigger("importCodes");
    EXPECT_EQ(cell(editGrid(), 7), "Power");
    EXPECT_EQ(shown(), record(7));
    EXPECT_NE(shown(), SignalBlock{});
    trigger("undo");
    EXPECT_EQ(shown(), SignalBlock{});
    trigger("redo");
    EXPECT_EQ(shown(), record(7));

    // A drop on row 40: the codes go there, and so do the current row and the data area.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(list))});
    const QPointF at = cellCenter(editGrid(), 40, 0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(editGrid()->viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(editGrid()->viewport(), &drop);
    EXPECT_EQ(cell(editGrid(), 40), "Power");
    EXPECT_EQ(editGrid()->currentRow(), 40);
    EXPECT_EQ(shown(), record(40));

    // A clear of the row shown, and its undo.
    trigger("clearRows");
    EXPECT_EQ(shown(), SignalBlock{});
    trigger("undo");
    EXPECT_EQ(shown(), record(40));
    EXPECT_TRUE(services.messages.size() >= 2); // the imports' summaries, nothing else
    EXPECT_FALSE(note()->isVisible());
}

TEST_F(DataAreaFollows, aCodeMadeInTheDataAreaIsOneUndoAwayAfterAClickOrAnOpen)
{
    fillEditRecord(5, 0x11);
    convert(kNecCode);
    const std::vector<QString> made = dataArea()->texts()->all();
    clickCell(editGrid(), 5); // shows row 5, and says where the code went
    EXPECT_EQ(shown(), record(5));
    ASSERT_TRUE(note()->isVisible());
    EXPECT_TRUE(note()->text().contains("Undo")) << note()->text().toStdString();
    EXPECT_EQ(action("undo")->text(), "&Undo Show Row 5");
    trigger("undo");
    EXPECT_EQ(dataArea()->texts()->all(), made);
    trigger("redo");
    EXPECT_EQ(shown(), record(5));
    trigger("undo");

    // Stored in a row, the code is kept there: a click shows the next row without a step.
    clickCell(editGrid(), 9); // (the code again one undo away)
    trigger("undo");
    ASSERT_EQ(dataArea()->texts()->all(), made);
    trigger("pasteFromDataArea");
    note()->hide();
    clickCell(editGrid(), 5);
    EXPECT_EQ(shown(), record(5));
    EXPECT_FALSE(note()->isVisible());
    EXPECT_EQ(action("undo")->text(), "&Undo Paste From LIR Data Area");

    // A cell typed otherwise than a shown byte is work too; after an Open it is one undo away.
    dataArea()->model()->setData(dataArea()->model()->index(0, 0), "7F", Qt::EditRole);
    const std::vector<QString> typed = dataArea()->texts()->all();
    services.saveAnswers.push_back(ui::SaveChoice::Discard);
    services.fileAnswers.push_back(QString::fromStdString(writeLibrary("x.lir", 0, kNecCode, "")));
    trigger("openEdit");
    EXPECT_EQ(shown(), record(5));
    trigger("undo");
    EXPECT_EQ(dataArea()->texts()->all(), typed);
    EXPECT_FALSE(action("undo")->isEnabled()); // the steps of the other library are gone
}

// New Code from Protocol keeps its protocol and numbers for the next code.
TEST_F(DataAreaFollows, theProtocolDialogKeepsItsLastChoice)
{
    QString protocol;
    int d = -1;
    int f = -1;
    services.dialogAnswers.emplace_back([](QDialog& dialog) {
        auto& codeDialog = dynamic_cast<ui::ProtocolDialog&>(dialog);
        EXPECT_TRUE(codeDialog.chooseProtocol("Sony12"));
        EXPECT_TRUE(codeDialog.setParameter("D", 1));
        EXPECT_TRUE(codeDialog.setParameter("F", 21));
        return true;
    });
    services.dialogAnswers.emplace_back([&](QDialog& dialog) {
        protocol = dialog.findChild<QComboBox*>("protocolChoice")->currentText();
        d = dialog.findChild<QSpinBox*>("parameterD")->value();
        f = dialog.findChild<QSpinBox*>("parameterF")->value();
        return false;
    });
    trigger("newCodeFromProtocol");
    trigger("newCodeFromProtocol");
    EXPECT_EQ(protocol, "Sony12");
    EXPECT_EQ(d, 1);
    EXPECT_EQ(f, 21);
}

} // namespace
} // namespace tavrel::test
