// New Code from Protocol: the dialog's choices make the code a real remote sends, it lands in
// the data area as a Convert would, undoably, and a cancelled dialog changes nothing.
#include "BlockRuns.h"
#include "GuiFixture.h"
#include "TestCodes.h"
#include "formats/Runs.h"
#include "protocols/Decode.h"
#include "signal/BlockText.h"
#include "signal/Durations.h"
#include "signal/ProntoConverter.h"
#include "ui/LearnDialog.h"
#include "ui/ProtocolDialog.h"
#include "ui/SendDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace tavrel::test {
namespace {

class NewCode : public GuiFixture {
protected:
    // Answers the next dialog with a protocol and its numbers, checking what it shows.
    void answerWith(const QString& protocol, std::vector<std::pair<QString, int>> numbers,
                    QString* decodeLine = nullptr, bool accept = true)
    {
        services.dialogAnswers.emplace_back([=](QDialog& dialog) {
            auto& codeDialog = dynamic_cast<ui::ProtocolDialog&>(dialog);
            EXPECT_TRUE(codeDialog.chooseProtocol(protocol)) << protocol.toStdString();
            for (const auto& [name, value] : numbers)
                EXPECT_TRUE(codeDialog.setParameter(name, value)) << name.toStdString();
            if (decodeLine != nullptr)
                *decodeLine = codeDialog.findChild<QLabel*>("protocolDecodeLine")->text();
            return accept;
        });
    }
};

TEST_F(NewCode, theDialogsNecCodeMatchesALearnedOneElementByElementAndUndoes)
{
    // The same code learned from a remote, as Convert puts it in the data area.
    prontoBox()->setPlainText(QString::fromLatin1(kNecCode));
    QTest::mouseClick(convertButton(), Qt::LeftButton);
    const CellTexts learned = dataArea()->cells();
    dataArea()->showCells(CellTexts{});

    QString decodeLine;
    answerWith("NEC1", {{"D", 4}, {"F", 2}}, &decodeLine);
    trigger("newCodeFromProtocol");
    EXPECT_EQ(services.ownDialogs, QStringList{"protocolDialog"});
    EXPECT_TRUE(services.messages.isEmpty()) << services.messages.join('\n').toStdString();
    EXPECT_EQ(decodeLine.toStdString(), "NEC1  D=4  F=2");

    // The lead-in and the 32 bits agree with the learned code within a learn's slack (3 %
    // or two 40 us units); the gap after the frame is where learns differ, so the comparison
    // stops there. NEC's carrier is 38.4 kHz (byte 4608000 / 38400 - 1), the learn's 38 kHz.
    const SignalBlock made = readBytes(dataArea()->cells());
    const SignalBlock real = readBytes(learned);
    EXPECT_EQ(made[0], 119);
    const std::vector<Stretch> madeRuns = blockRuns(made);
    const std::vector<Stretch> realRuns = blockRuns(real);
    ASSERT_GE(madeRuns.size(), 67U);
    ASSERT_GE(realRuns.size(), 67U);
    for (std::size_t at = 0; at < 67; ++at) {
        EXPECT_EQ(madeRuns[at].mark, realRuns[at].mark) << "run " << at;
        const auto slack = std::max(80.0, realRuns[at].micros * 0.03);
        EXPECT_LE(std::abs(double(madeRuns[at].micros) - double(realRuns[at].micros)), slack)
            << "run " << at << ": " << madeRuns[at].micros << " us against " << realRuns[at].micros;
    }

    trigger("undo");
    EXPECT_EQ(dataArea()->cells(), CellTexts{});
}

TEST_F(NewCode, aCancelledDialogChangesNothingAndOkNeedsACode)
{
    prontoBox()->setPlainText(QString::fromLatin1(kExampleCode));
    QTest::mouseClick(convertButton(), Qt::LeftButton);
    const CellTexts before = dataArea()->cells();
    answerWith("Sony12", {{"D", 1}, {"F", 21}}, nullptr, /*accept=*/false);
    trigger("newCodeFromProtocol");
    EXPECT_EQ(dataArea()->cells(), before);
    EXPECT_FALSE(action("undo")->isEnabled() && action("undo")->text().contains("Protocol"));

    // Every protocol in the list makes a code at its fields' first values, so OK is on; each
    // of the first twenty decodes as itself (the table's others may decode as a neighbour
    // whose frame theirs is at those values: Denon1 as Denon).
    ui::ProtocolDialog dialog(mainWindow.get());
    auto* choice = dialog.findChild<QComboBox*>("protocolChoice");
    auto* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    ASSERT_GE(choice->count(), 19);
    for (int i = 0; i < choice->count(); ++i) {
        choice->setCurrentIndex(i);
        EXPECT_TRUE(ok->isEnabled())
            << choice->currentText().toStdString() << ": " << dialog.decodeLine().toStdString();
        EXPECT_TRUE(i >= 20 ||
                    dialog.decodeLine().startsWith(choice->currentText().section('-', 0, 0),
                                                   Qt::CaseInsensitive) ||
                    choice->currentText() == "Samsung32")
            << choice->currentText().toStdString() << " decodes as "
            << dialog.decodeLine().toStdString();
        // Each field reaches up its range (a 32-bit one as far as a field holds).
        for (const QSpinBox* field : dialog.findChildren<QSpinBox*>()) {
            if (field->property("parameter").isValid()) {
                EXPECT_GT(field->maximum(), 0) << choice->currentText().toStdString();
            }
        }
    }
}

// Copy as: the data area's code as each format's text of one code. The Pronto text converts
// back to the same block; the Global Cache line counts
// carrier periods of 38 kHz (4608000 / 121 Hz) as a sendir command does; an empty data area
// copies nothing and says why.
TEST_F(NewCode, copyAsPutsTheCodeInEachFormatsTextOnTheClipboard)
{
    prontoBox()->setPlainText(QString::fromLatin1(kExampleCode));
    QTest::mouseClick(convertButton(), Qt::LeftButton);
    const SignalBlock block = readBytes(dataArea()->cells());
    trigger("copyAsPronto");
    ASSERT_TRUE(services.clipboard.has_value());
    EXPECT_TRUE(services.clipboard->startsWith("0000 006D 0002 0000 "))
        << services.clipboard->toStdString();
    EXPECT_EQ(convertPronto(services.clipboard->toStdString()), block); // Convert gives it back
    trigger("copyAsGc");
    ASSERT_TRUE(services.clipboard.has_value());
    EXPECT_TRUE(services.clipboard->startsWith("sendir,1:1,1,38082,1,1,"))
        << services.clipboard->toStdString();
    trigger("copyAsBroadlink");
    EXPECT_TRUE(services.clipboard->startsWith("Jg")) << services.clipboard->toStdString(); // 0x26
    trigger("copyAsFlipper");
    EXPECT_TRUE(services.clipboard->startsWith("name: code\ntype: raw\nfrequency: 38082\n"))
        << services.clipboard->toStdString();
    EXPECT_TRUE(services.messages.isEmpty()) << services.messages.join('\n').toStdString();

    // A packet names no carrier: for a code at 36 kHz the note bar says so, and no box asks
    // for a click.
    const std::vector<std::uint32_t> rc5 = {889, 889, 1778, 90000};
    dataArea()->showBytes(
        encodeBlock(heldCarrier(36000).byte, burstPairs(rc5), Destination::DataArea).block);
    trigger("copyAsBroadlink");
    EXPECT_TRUE(services.clipboard->startsWith("Jg")) << services.clipboard->toStdString();
    EXPECT_TRUE(services.messages.isEmpty()) << services.messages.join('\n').toStdString();
    const QString note = captionBar("noteBar")->text();
    EXPECT_TRUE(note.startsWith("Copied as Broadlink (the code: its carrier of "))
        << note.toStdString();

    // Where the data area shows the current row's code, the entry is named as the row is; a
    // row without a name as an export names it; a code that is no row's by its decode.
    const SignalBlock shown = readBytes(dataArea()->cells());
    clickCell(editGrid(), 3); // shows the row's empty record
    dataArea()->showBytes(shown);
    trigger("pasteFromDataArea"); // into row 3
    typeName(3, QString::fromUtf8("TV on Caf\xC3\xA9"));
    trigger("copyAsFlipper");
    EXPECT_TRUE(services.clipboard->startsWith(QString::fromUtf8("name: TV on Caf\xC3\xA9\n")))
        << services.clipboard->toStdString();
    typeName(3, "");
    trigger("copyAsFlipper");
    EXPECT_TRUE(services.clipboard->startsWith("name: IR_3\n"))
        << services.clipboard->toStdString();
    prontoBox()->setPlainText(QString::fromLatin1(kNecCode));
    QTest::mouseClick(convertButton(), Qt::LeftButton);
    trigger("copyAsFlipper");
    EXPECT_EQ(services.clipboard->toStdString(), "name: NEC1 D=4 F=2\ntype: parsed\nprotocol: NEC\n"
                                                 "address: 04 00 00 00\ncommand: 02 00 00 00");

    dataArea()->showCells(CellTexts{});
    services.clipboard = QStringLiteral("kept");
    trigger("copyAsPronto");
    EXPECT_EQ(services.clipboard, QStringLiteral("kept"));
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_TRUE(services.messages.front().startsWith("Nothing was copied"))
        << services.messages.front().toStdString();
}

// From the keyboard: the dialog opens on its first field, and Tab goes down it as it is laid
// out (the protocol, its numbers, the row to store in, OK, Cancel), so "Tab 122 Tab Tab 26" gives
// D=122 F=26 (a field reached by Tab has its text selected, as the typing here does).
TEST_F(NewCode, focusStartsOnTheFirstFieldAndTabFollowsTheLayout)
{
    QStringList order;
    QString decode;
    auto nameOf = [](QWidget* widget) {
        if (widget == nullptr)
            return QStringLiteral("(none)");
        if (auto* button = qobject_cast<QPushButton*>(widget))
            return button->text().remove('&');
        return widget->objectName();
    };
    for (int run = 0; run < 2; ++run) // the kept dialog starts on its first field again
        services.dialogAnswers.emplace_back([&](QDialog& dialog) {
            auto& codeDialog = dynamic_cast<ui::ProtocolDialog&>(dialog);
            EXPECT_TRUE(codeDialog.chooseProtocol("NEC1"));
            dialog.show();
            QApplication::setActiveWindow(&dialog); // as the window system makes a new dialog
            order.clear();
            order << nameOf(dialog.focusWidget());
            for (int i = 0; i < 6; ++i) {
                QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
                order << nameOf(dialog.focusWidget());
            }
            dialog.hide(); // and open again: on the first field again
            dialog.show();
            for (const char* keys : {"\t", "122", "\t", "\t", "26"}) {
                if (keys[0] == '\t')
                    QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
                else if (auto* field = qobject_cast<QSpinBox*>(dialog.focusWidget())) {
                    field->findChild<QLineEdit*>()->selectAll(); // as Tab selects a field
                    QTest::keyClicks(field->findChild<QLineEdit*>(), keys);
                }
            }
            QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab); // leave the last field
            decode = codeDialog.decodeLine();
            dialog.hide();
            return true;
        });
    trigger("newCodeFromProtocol");
    EXPECT_EQ(order, (QStringList{"protocolChoice", "parameterD", "parameterS", "parameterF",
                                  "storeInRow", "OK", "Cancel"}));
    EXPECT_EQ(decode.toStdString(), "NEC1  D=122  F=26");
    trigger("newCodeFromProtocol");
    EXPECT_EQ(order.value(0), "protocolChoice");
}

// Paste from Clipboard Text reads back what Copy as puts on the clipboard (the code decodes as
// it did), the data area's own hex as its cells, and takes nothing from a text that is no code,
// saying why.
TEST_F(NewCode, pasteReadsEveryCopyAsTextBackAndSaysWhenATextIsNoCode)
{
    prontoBox()->setPlainText(QString::fromLatin1(kNecCode));
    QTest::mouseClick(convertButton(), Qt::LeftButton);
    const std::vector<QString> made = dataArea()->texts()->all();
    const std::string decoded = decodeText(readBytes(dataArea()->cells()));
    ASSERT_EQ(decoded, "NEC1  D=4  F=2");
    auto* note = control<QLabel>("noteBar");
    for (const char* copy : {"copyAsPronto", "copyAsFlipper", "copyAsBroadlink", "copyAsGc"}) {
        SCOPED_TRACE(copy);
        dataArea()->texts()->setAll(made);
        trigger(copy);
        const QString text = services.clipboard.value_or(QString());
        dataArea()->showCells(CellTexts{});
        trigger("pasteDataArea");
        EXPECT_EQ(decodeText(readBytes(dataArea()->cells())), decoded) << text.toStdString();
        EXPECT_TRUE(note->isVisible() && note->text().startsWith("Pasted "))
            << note->text().toStdString();
        trigger("undo");
        EXPECT_EQ(readBytes(dataArea()->cells()), SignalBlock{});
    }
    EXPECT_TRUE(services.messages.isEmpty()) << services.messages.join('\n').toStdString();

    // The data area's own text: its bytes as they were.
    dataArea()->texts()->setAll(made);
    const SignalBlock bytes = readBytes(dataArea()->cells());
    trigger("copyDataArea");
    dataArea()->showCells(CellTexts{});
    trigger("pasteDataArea");
    EXPECT_EQ(readBytes(dataArea()->cells()), bytes);
    const std::vector<QString> pasted = dataArea()->texts()->all();

    // No code at all: nothing changes, and a box says what Tavrel reads.
    for (const char* text : {"hello world", "", "name: x\ntype: parsed\nprotocol: NEC\n"}) {
        SCOPED_TRACE(text);
        services.messages.clear();
        services.clipboard = QString::fromLatin1(text);
        trigger("pasteDataArea");
        EXPECT_EQ(dataArea()->texts()->all(), pasted);
        ASSERT_EQ(services.messages.size(), 1);
        EXPECT_TRUE(services.messages[0].startsWith("Nothing was pasted: the clipboard"))
            << services.messages[0].toStdString();
    }
}

// The dialog can store its code straight into the current edit row, named for the code, as one
// undo step with the data area; a row that holds something is replaced only when told so.
TEST_F(NewCode, theCodeCanGoStraightIntoTheEditRowAndAnOccupiedRowAsks)
{
    auto answer = [this](bool store) {
        services.dialogAnswers.emplace_back([store](QDialog& dialog) {
            auto& codeDialog = dynamic_cast<ui::ProtocolDialog&>(dialog);
            EXPECT_TRUE(codeDialog.chooseProtocol("NEC1"));
            EXPECT_TRUE(codeDialog.setParameter("D", 4));
            EXPECT_TRUE(codeDialog.setParameter("F", 2));
            auto* box = dialog.findChild<QCheckBox*>("storeInRow");
            EXPECT_NE(box, nullptr);
            if (box != nullptr) {
                EXPECT_EQ(box->text(), "Store in edit &row 7 as well");
                box->setChecked(store);
            }
            return true;
        });
    };
    clickCell(editGrid(), 7);
    answer(true);
    trigger("newCodeFromProtocol");
    EXPECT_EQ(cell(editGrid(), 7), "NEC1 D=4 F=2");
    const auto stored = mainWindow->editDocument().record(7);
    const SignalBlock shown = readBytes(dataArea()->cells());
    EXPECT_TRUE(std::equal(shown.begin(), shown.begin() + kNameOffset, stored.begin()));
    EXPECT_EQ(decodeText(shown), "NEC1  D=4  F=2");
    trigger("undo"); // one step: the row and the data area
    EXPECT_TRUE(mainWindow->editDocument().isEmptyRow(7));
    EXPECT_EQ(readBytes(dataArea()->cells()), SignalBlock{});
    trigger("redo");
    EXPECT_EQ(cell(editGrid(), 7), "NEC1 D=4 F=2");

    // Row 7 now holds a code: the question first; Cancel changes nothing at all.
    typeName(7, "Power");
    dataArea()->showCells(CellTexts{});
    answer(true);
    trigger("newCodeFromProtocol");
    EXPECT_EQ(services.chooseQuestions.value(0), "Tavrel: Row 7 already holds a code or a name.");
    EXPECT_EQ(cell(editGrid(), 7), "Power");
    EXPECT_EQ(readBytes(dataArea()->cells()), SignalBlock{});
    // Not asked for: the data area only.
    answer(false);
    trigger("newCodeFromProtocol");
    EXPECT_EQ(services.chooseQuestions.size(), 1);
    EXPECT_EQ(decodeText(readBytes(dataArea()->cells())), "NEC1  D=4  F=2");
}

// Every dialog of the window opens on its first field, and Tab visits its controls in the
// order they are laid out, top to bottom and, on one line, left to right, and from the last
// on to the first; Shift+Tab goes the same round backwards. (Tab from Cancel in New Code from
// Protocol came back to OK: its button box hands the keyboard on to its first button.)
TEST_F(NewCode, everyDialogsTabOrderFollowsItsLayout)
{
    struct Case {
        const char* what;
        std::function<std::unique_ptr<QDialog>()> make;
    };
    const std::vector<Case> cases = {
        {"New Code from Protocol",
         [this] {
             auto dialog = std::make_unique<ui::ProtocolDialog>(mainWindow.get());
             dialog->chooseProtocol("NEC1");
             dialog->offerRow(3);
             return std::unique_ptr<QDialog>(std::move(dialog));
         }},
        {"Send", [this] { return std::make_unique<ui::SendDialog>(mainWindow.get(), "a code"); }},
        {"Learn", [this] { return std::make_unique<ui::LearnDialog>(mainWindow.get(), "Power"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<QDialog> dialog = c.make();
        dialog->show();
        QApplication::processEvents();
        expectTabRoundFollowsLayout(*dialog);
        dialog->hide();
    }
}

// The Learn and Send dialogs open on the driver with its text selected, as Tab would leave it:
// typing "udp" names the udp driver, not "defaultudp".
TEST_F(NewCode, aDriverTypedAsTheDeviceDialogsOpenReplacesTheOneShown)
{
    const std::vector<std::pair<const char*, std::function<std::unique_ptr<QDialog>()>>> cases = {
        {"Send", [this] { return std::make_unique<ui::SendDialog>(mainWindow.get(), "a code"); }},
        {"Learn", [this] { return std::make_unique<ui::LearnDialog>(mainWindow.get(), "Power"); }},
    };
    for (const auto& [what, make] : cases) {
        SCOPED_TRACE(what);
        for (int open = 0; open < 2; ++open) { // and again when the dialog opens once more
            std::unique_ptr<QDialog> dialog = make();
            // As on X: the dialog is shown first and the keyboard comes to it when the window
            // manager activates it, not by Tab.
            dialog->setAttribute(Qt::WA_ShowWithoutActivating);
            dialog->show();
            QApplication::setActiveWindow(dialog.get());
            auto* driver = dialog->findChild<QComboBox*>("driverBox");
            ASSERT_NE(driver, nullptr);
            EXPECT_FALSE(driver->currentText().isEmpty()); // a driver is shown
            ASSERT_EQ(dialog->focusWidget(), driver);
            // LIRC's drivers are listed while the dialog is open; the list refills the box.
            EXPECT_TRUE(QTest::qWaitFor([driver] { return driver->count() > 0; }, 20000));
            QTest::keyClicks(QApplication::focusWidget(), "udp");
            EXPECT_EQ(driver->currentText(), "udp");
            dialog->hide();
        }
    }
}

} // namespace
} // namespace tavrel::test
