// Learn and Send in the window, through LIRC's udp and file drivers (no hardware): the Learn
// dialog's live line, waveform and comparison of two presses, the code into the data area or
// an edit row (undoably), the fields remembered; Send's outcome on the note bar. The window
// never waits for a device.
#include "GuiFixture.h"
#include "LircDrivers.h"
#include "TestCodes.h"
#include "protocols/Decode.h"
#include "signal/BlockText.h"
#include "signal/ProntoConverter.h"
#include "ui/GraphWindow.h"
#include "ui/LearnDialog.h"
#include "ui/SendDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QSettings>
#include <QSpinBox>
#include <QTimer>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace tavrel {
namespace {

using namespace std::chrono_literals;

// The durations of a Pronto learned code, as the converter reads them.
std::vector<std::uint32_t> durationsOf(const std::string& pronto)
{
    std::vector<std::uint32_t> words;
    std::istringstream in(pronto);
    std::string word;
    while (in >> word)
        words.push_back(static_cast<std::uint32_t>(std::stoul(word, nullptr, 16)));
    const std::uint32_t period = 1000000 / (4145146 / words[1]);
    std::vector<std::uint32_t> durations;
    for (std::size_t i = 4; i < words.size(); ++i)
        durations.push_back(words[i] * period);
    return durations;
}

class LearnSend : public test::GuiFixture {
protected:
    void SetUp() override
    {
        if (const std::string missing = test::missingLircDrivers(); !missing.empty())
            FAIL() << missing; // make test installs LIRC's plugins (tools/install-deps.sh)
        // The settings file of this test alone.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(dir.path().string()));
        GuiFixture::SetUp();
    }

    template <typename Dialog>
    Dialog* openDialog(const char* objectName)
    {
        Dialog* dialog = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            dialog = mainWindow->findChild<Dialog*>(QString::fromLatin1(objectName));
            return dialog != nullptr && dialog->isVisible();
        }));
        return dialog;
    }

    template <typename Widget>
    static Widget* part(QWidget* dialog, const char* objectName)
    {
        auto* found = dialog->findChild<Widget*>(QString::fromLatin1(objectName));
        EXPECT_NE(found, nullptr) << objectName;
        return found;
    }

    static QString text(QWidget* dialog, const char* label)
    {
        return part<QLabel>(dialog, label)->text();
    }

    // Waits (10 s at most) for a label of the dialog to read `expected`.
    static bool waitForText(QWidget* dialog, const char* label, const QString& expected)
    {
        return QTest::qWaitFor([&] { return text(dialog, label) == expected; }, 10000);
    }

    // Points the Learn dialog at the udp driver on a port of its own and starts a learn.
    void learnOverUdp(ui::LearnDialog* dialog)
    {
        port_ = test::freeUdpPort();
        part<QComboBox>(dialog, "driverBox")->setEditText(QStringLiteral("udp"));
        part<QLineEdit>(dialog, "deviceField")->setText(QString::number(port_));
        part<QLineEdit>(dialog, "driverOptionsField")->setText(QStringLiteral("clocktick:1"));
        if (dialog->learning())
            QTest::mouseClick(part<QPushButton>(dialog, "learnButton"), Qt::LeftButton); // stop
        QTest::mouseClick(part<QPushButton>(dialog, "learnButton"), Qt::LeftButton);
        ASSERT_TRUE(
            waitForText(dialog, "statusLine", QString::fromUtf8("waiting for a press\u2026")))
            << text(dialog, "statusLine").toStdString();
    }

    // A press: the code's durations, as a receiver on UDP sends them.
    void press(ui::LearnDialog* dialog, const std::vector<std::uint32_t>& durations,
               const QString& decode)
    {
        test::sendUdp(port_, durations);
        EXPECT_TRUE(waitForText(dialog, "statusLine", decode))
            << text(dialog, "statusLine").toStdString();
    }

    QString noteBar() { return captionBar("noteBar")->text(); }

    int port_ = 0;
};

TEST_F(LearnSend, learnShowsWhatArrivedComparesTwoPressesAndPutsTheCodeInTheDataArea)
{
    trigger("learnCode");
    auto* dialog = openDialog<ui::LearnDialog>("learnDialog");
    ASSERT_NE(dialog, nullptr);
    // The dialog waits for "Learn" and says what a learn would use: the driver "default" on
    // /dev/lirc0, none here.
    EXPECT_TRUE(waitForText(dialog, "statusLine",
                            "default on /dev/lirc0: press Learn, then a key at the receiver"))
        << text(dialog, "statusLine").toStdString();
    EXPECT_FALSE(dialog->learning());
    EXPECT_EQ(part<QPushButton>(dialog, "learnButton")->text(), "&Learn");
    EXPECT_TRUE(part<QPushButton>(dialog, "learnButton")->isDefault());
    QTest::mouseClick(part<QPushButton>(dialog, "learnButton"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return text(dialog, "statusLine").startsWith("/dev/lirc0: no such device"); }, 10000))
        << text(dialog, "statusLine").toStdString();
    // The status follows the driver chosen: the last learn's failure is not the udp driver's.
    part<QComboBox>(dialog, "driverBox")->setEditText(QStringLiteral("udp"));
    EXPECT_EQ(text(dialog, "statusLine"), "udp on 8765: press Learn, then a key at the receiver");
    EXPECT_FALSE(part<QPushButton>(dialog, "okButton")->isEnabled());
    EXPECT_EQ(dialog->findChild<QLineEdit*>("nameField"), nullptr);

    learnOverUdp(dialog);
    EXPECT_EQ(part<QPushButton>(dialog, "learnButton")->text(), "&Stop");
    press(dialog, test::jittered(durationsOf(test::kNecCode), 20, 1), "NEC1  D=4  F=2");
    EXPECT_EQ(text(dialog, "detailLine"),
              "72 durations, 38000 Hz as chosen (the receiver measures none)");
    EXPECT_FALSE(part<ui::GraphImage>(dialog, "learnedWaveform")->picture().isNull());
    EXPECT_TRUE(part<QPushButton>(dialog, "okButton")->isEnabled());
    EXPECT_EQ(part<QPushButton>(dialog, "learnButton")->text(), "Learn &again");
    EXPECT_TRUE(part<QPushButton>(dialog, "okButton")->isDefault()); // Enter takes the code

    // Learn again: a second press of the same key agrees; another key does not.
    QTest::mouseClick(part<QPushButton>(dialog, "learnButton"), Qt::LeftButton);
    ASSERT_TRUE(waitForText(dialog, "statusLine", QString::fromUtf8("waiting for a press\u2026")));
    press(dialog, test::jittered(durationsOf(test::kNecCode), 20, 2), "NEC1  D=4  F=2");
    EXPECT_EQ(text(dialog, "compareLine"), "the same code: NEC1  D=4  F=2");
    std::vector<std::uint32_t> otherKey = durationsOf(test::kNecCode);
    otherKey[2 + 2 * 16 + 1] = 1690; // F=3
    otherKey[2 + 2 * 24 + 1] = 560;
    QTest::mouseClick(part<QPushButton>(dialog, "learnButton"), Qt::LeftButton);
    ASSERT_TRUE(waitForText(dialog, "statusLine", QString::fromUtf8("waiting for a press\u2026")));
    press(dialog, otherKey, "NEC1  D=4  F=3");
    EXPECT_EQ(text(dialog, "compareLine"), "different: NEC1  D=4  F=2 and NEC1  D=4  F=3");
    const LearnedCode learned = *dialog->code();

    const QStringList before = dataRow(0);
    QTest::mouseClick(part<QPushButton>(dialog, "okButton"), Qt::LeftButton);
    const EncodedBlock block = learned.block(Destination::DataArea);
    EXPECT_EQ(decodeText(readBytes(dataArea()->cells())), "NEC1  D=4  F=3");
    EXPECT_EQ(dataRow(0)[0], QString::asprintf("%02x", block.block[0]));
    EXPECT_EQ(readBytes(dataArea()->cells()), block.block);
    EXPECT_TRUE(noteBar().startsWith("Learned NEC1  D=4  F=3 into the data area"))
        << noteBar().toStdString();
    // One step back, one forward.
    trigger("undo");
    EXPECT_EQ(dataRow(0), before);
    trigger("redo");
    EXPECT_EQ(readBytes(dataArea()->cells()), block.block);

    // The dialog remembers its fields for the next time (the per-user settings file), and
    // reopened it waits for "Learn" again: its first click starts a learn, never stops one.
    trigger("learnCode");
    auto* again = openDialog<ui::LearnDialog>("learnDialog");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(part<QComboBox>(again, "driverBox")->currentText(), "udp");
    EXPECT_EQ(part<QLineEdit>(again, "deviceField")->text(), QString::number(port_));
    EXPECT_EQ(part<QLineEdit>(again, "driverOptionsField")->text(), "clocktick:1");
    EXPECT_TRUE(waitForText(again, "statusLine",
                            "udp on " + QString::number(port_) +
                                ": press Learn, then a key at the receiver"));
    EXPECT_FALSE(again->learning());
    QTest::mouseClick(part<QPushButton>(again, "learnButton"), Qt::LeftButton);
    EXPECT_TRUE(again->learning());
    ASSERT_TRUE(waitForText(again, "statusLine", QString::fromUtf8("waiting for a press\u2026")));
    press(again, durationsOf(test::kNecCode), "NEC1  D=4  F=2");
    again->reject();
}

TEST_F(LearnSend, learnIntoAnEditRowStoresTheCodeAndItsNameInOneUndoableStep)
{
    clickCell(editGrid(), 7);
    typeName(7, "old");
    services.chooseAnswers.push_back(0); // Overwrite
    trigger("learnIntoEditRow");
    ASSERT_EQ(services.chooseQuestions.size(), 1);
    EXPECT_EQ(services.chooseQuestions[0], "Tavrel: Row 7 already holds a code or a name.");
    EXPECT_EQ(services.chooseButtons, QStringList({"Overwrite", "Fill empty rows only", "Cancel"}));
    auto* dialog = openDialog<ui::LearnDialog>("learnDialog");
    ASSERT_NE(dialog, nullptr);
    QLineEdit* name = part<QLineEdit>(dialog, "nameField");
    EXPECT_EQ(name->text(), "old");
    name->setText(QStringLiteral("Power"));
    part<QSpinBox>(dialog, "carrierBox")->setValue(36000);
    learnOverUdp(dialog);
    press(dialog, durationsOf(test::kNecCode), "NEC1  D=4  F=2");
    const RowsSnapshot before = mainWindow->editDocument().snapshot({7, 1});
    const QStringList dataBefore = dataRow(0);
    QTest::mouseClick(part<QPushButton>(dialog, "okButton"), Qt::LeftButton);

    EXPECT_EQ(mainWindow->editDocument().name(7), "Power");
    const auto record = mainWindow->editDocument().record(7);
    EXPECT_EQ(decodeText(record.first(kNameOffset)), "NEC1  D=4  F=2");
    EXPECT_EQ(record[0], heldCarrier(36000).byte);
    EXPECT_EQ(cell(editGrid(), 7), "Power");
    EXPECT_EQ(decodeText(readBytes(dataArea()->cells())), "NEC1  D=4  F=2");
    EXPECT_TRUE(mainWindow->hasUnsavedChanges());
    trigger("undo");
    EXPECT_EQ(mainWindow->editDocument().snapshot({7, 1}), before);
    EXPECT_EQ(dataRow(0), dataBefore);
}

// Learn into a row that holds a code or a name asks first, as Import does: Cancel opens no
// dialog and changes nothing; Fill empty rows only learns into the first empty row below.
TEST_F(LearnSend, learnIntoAnOccupiedRowAsksAsImportDoes)
{
    clickCell(editGrid(), 3);
    typeName(3, "Kept");
    typeName(4, "Kept too");
    clickCell(editGrid(), 3);
    const RowsSnapshot before = mainWindow->editDocument().snapshot({3, 3});
    services.chooseAnswers.push_back(2); // Cancel
    trigger("learnIntoEditRow");
    QTest::qWait(50);
    EXPECT_EQ(mainWindow->findChild<ui::LearnDialog*>("learnDialog"), nullptr);
    EXPECT_EQ(mainWindow->editDocument().snapshot({3, 3}), before);

    services.chooseAnswers.push_back(1); // Fill empty rows only
    trigger("learnIntoEditRow");
    auto* dialog = openDialog<ui::LearnDialog>("learnDialog");
    ASSERT_NE(dialog, nullptr);
    part<QLineEdit>(dialog, "nameField")->setText(QStringLiteral("Mute"));
    learnOverUdp(dialog);
    press(dialog, durationsOf(test::kNecCode), "NEC1  D=4  F=2");
    QTest::mouseClick(part<QPushButton>(dialog, "okButton"), Qt::LeftButton);
    EXPECT_EQ(mainWindow->editDocument().name(3), "Kept");
    EXPECT_EQ(mainWindow->editDocument().name(4), "Kept too");
    EXPECT_EQ(mainWindow->editDocument().name(5), "Mute");
    EXPECT_EQ(decodeText(mainWindow->editDocument().record(5).first(kNameOffset)),
              "NEC1  D=4  F=2");
    EXPECT_EQ(services.chooseQuestions.size(), 2);
}

// A FIFO named like a driver in LIRC's plugin folder is refused before LIRC loads anything:
// the dialog says so at once, rather than looking for the drivers for good.
TEST_F(LearnSend, aPluginFolderWithAFifo_isToldAtOnce)
{
    const std::string plugins = dir.file("plugins");
    std::filesystem::create_directory(plugins);
    ASSERT_EQ(::mkfifo((plugins + "/x.so").c_str(), 0644), 0);
    struct Environment {
        Environment(const std::string& plugins)
        {
            ::setenv("LIRC_OPTIONS_PATH", "/nonexistent/lirc_options.conf", 1);
            ::setenv("LIRC_PLUGIN_PATH", plugins.c_str(), 1);
        }
        ~Environment()
        {
            ::unsetenv("LIRC_OPTIONS_PATH");
            ::unsetenv("LIRC_PLUGIN_PATH");
        }
    } environment(plugins);
    trigger("learnCode");
    auto* dialog = openDialog<ui::LearnDialog>("learnDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return text(dialog, "statusLine")
                .startsWith(QString::fromStdString("LIRC's drivers: " + plugins +
                                                   "/x.so is no regular file (a FIFO)"));
        },
        5000))
        << text(dialog, "statusLine").toStdString();
    dialog->reject();
}

TEST_F(LearnSend, aLearnStopsAtOnceAndTheWindowGoesOnMeanwhile)
{
    trigger("learnCode");
    auto* dialog = openDialog<ui::LearnDialog>("learnDialog");
    ASSERT_NE(dialog, nullptr);
    learnOverUdp(dialog);
    // The window's own events go on while the learn waits.
    bool ticked = false;
    QTimer::singleShot(10, mainWindow.get(), [&] { ticked = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticked; }, 1000));
    EXPECT_TRUE(dialog->learning());

    QTest::mouseClick(part<QPushButton>(dialog, "learnButton"), Qt::LeftButton); // Stop
    EXPECT_EQ(text(dialog, "statusLine"), "stopped");
    EXPECT_FALSE(dialog->learning());
    // The stopped learn let LIRC go: a device opens again within moments, never waiting out
    // the learn's minute.
    const auto start = std::chrono::steady_clock::now();
    bool opened = false;
    while (!opened && std::chrono::steady_clock::now() - start < 3s) {
        QTest::qWait(20);
        test::TempDir out;
        opened =
            Device::open(test::request("file", out.file("o")), DeviceUse::Send).device != nullptr;
    }
    EXPECT_TRUE(opened);

    // Closing the dialog while it waits stops the learn as well.
    QTest::mouseClick(part<QPushButton>(dialog, "learnButton"), Qt::LeftButton);
    ASSERT_TRUE(waitForText(dialog, "statusLine", QString::fromUtf8("waiting for a press\u2026")));
    dialog->reject();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            test::TempDir out;
            return Device::open(test::request("file", out.file("o")), DeviceUse::Send).device !=
                   nullptr;
        },
        3000));
}

TEST_F(LearnSend, sendPutsTheDataAreasCodeThroughTheTransmitterAndSaysSo)
{
    prontoBox()->setPlainText(QString::fromLatin1(test::kExampleCode));
    QTest::mouseClick(convertButton(), Qt::LeftButton);
    trigger("sendCode");
    auto* dialog = openDialog<ui::SendDialog>("sendDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(part<QLabel>(dialog, "sendHeading")->text(),
              "Sends the data area's code through a LIRC driver's transmitter.");
    const std::string out = dir.file("sent.txt");
    part<QComboBox>(dialog, "driverBox")->setEditText(QStringLiteral("file"));
    part<QLineEdit>(dialog, "deviceField")->setText(QString::fromStdString(out));
    part<QSpinBox>(dialog, "copiesBox")->setValue(2);
    QTest::mouseClick(part<QPushButton>(dialog, "sendButton"), Qt::LeftButton);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return noteBar() == "Sent the data area's code 2 times"; }, 10000))
        << noteBar().toStdString();
    // The example's block 78 C1 13 8D 7E 27, its adjustments undone, twice.
    const std::string copy = "pulse 2520\nspace 840\npulse 440\nspace 6680\n";
    EXPECT_EQ(test::fileDriverLines(out), copy + copy);

    // The next Send offers the same transmitter; a driver that cannot send says why.
    trigger("sendCode");
    auto* again = openDialog<ui::SendDialog>("sendDialog");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(part<QComboBox>(again, "driverBox")->currentText(), "file");
    EXPECT_EQ(part<QSpinBox>(again, "copiesBox")->value(), 2);
    part<QComboBox>(again, "driverBox")->setEditText(QStringLiteral("udp"));
    QTest::mouseClick(part<QPushButton>(again, "sendButton"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return noteBar().startsWith("Not sent"); }, 10000));
    EXPECT_EQ(noteBar(), "Not sent: driver udp: cannot send");
}

TEST_F(LearnSend, sendTakesTheRowOfTheLibraryGridThatHasTheKeyboard)
{
    const auto code = convertProntoCode(test::kExampleCode, Destination::Record);
    ASSERT_TRUE(code);
    mainWindow->editDocument().putBlock(4, code->block);
    clickCell(editGrid(), 4);
    editGrid()->setFocus();
    trigger("sendCode"); // Ctrl+T with the edit grid's keyboard: its row
    auto* dialog = openDialog<ui::SendDialog>("sendDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(part<QLabel>(dialog, "sendHeading")->text(),
              "Sends row 4 of the edit library through a LIRC driver's transmitter.");
    const std::string out = dir.file("row.txt");
    part<QComboBox>(dialog, "driverBox")->setEditText(QStringLiteral("file"));
    part<QLineEdit>(dialog, "deviceField")->setText(QString::fromStdString(out));
    QTest::mouseClick(part<QPushButton>(dialog, "sendButton"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return noteBar().startsWith("Sent"); }, 10000));
    EXPECT_EQ(noteBar(), "Sent row 4 of the edit library once");
    EXPECT_EQ(test::fileDriverLines(out), "pulse 2520\nspace 840\npulse 440\nspace 6680\n");

    trigger("sendFromMaster"); // the master's current row, empty here: nothing to send
    auto* master = openDialog<ui::SendDialog>("sendDialog");
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(part<QLabel>(master, "sendHeading")->text(),
              "Sends row 0 of the master library through a LIRC driver's transmitter.");
    QTest::mouseClick(part<QPushButton>(master, "sendButton"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return noteBar().startsWith("Not sent"); }, 10000));
    EXPECT_EQ(noteBar(), "Not sent: the code: holds no pulse to send");
}

TEST_F(LearnSend, ctrlLAndCtrlTOpenTheirDialogsForWhatHasTheKeyboard)
{
    EXPECT_EQ(action("learnCode")->shortcut(), QKeySequence("Ctrl+L"));
    EXPECT_EQ(action("sendCode")->shortcut(), QKeySequence("Ctrl+T"));
    EXPECT_EQ(action("learnIntoEditRow")->shortcut(), QKeySequence("Ctrl+L"));
    EXPECT_EQ(action("sendFromEditGrid")->shortcut(), QKeySequence("Ctrl+T"));
    EXPECT_EQ(action("sendFromMaster")->shortcut(), QKeySequence("Ctrl+T"));
    auto activate = [&] {
        mainWindow->activateWindow();
        return QTest::qWaitForWindowActive(mainWindow.get());
    };
    ASSERT_TRUE(activate());
    dataArea()->setFocus();
    QTest::keySequence(mainWindow->windowHandle(), QKeySequence("Ctrl+L"));
    auto* dialog = openDialog<ui::LearnDialog>("learnDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLineEdit*>("nameField"), nullptr); // for the data area
    dialog->reject();
    QTest::qWait(1); // the closed dialog is deleted

    ASSERT_TRUE(activate());
    clickCell(editGrid(), 2);
    editGrid()->setFocus();
    QTest::keySequence(mainWindow->windowHandle(), QKeySequence("Ctrl+L"));
    dialog = openDialog<ui::LearnDialog>("learnDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(dialog->findChild<QLineEdit*>("nameField"), nullptr); // for the edit row
    dialog->reject();
    QTest::qWait(1);

    ASSERT_TRUE(activate());
    masterGrid()->setFocus();
    QTest::keySequence(mainWindow->windowHandle(), QKeySequence("Ctrl+T"));
    auto* send = openDialog<ui::SendDialog>("sendDialog");
    ASSERT_NE(send, nullptr);
    EXPECT_TRUE(part<QLabel>(send, "sendHeading")->text().contains("master library"));
    send->reject();
}

} // namespace
} // namespace tavrel
