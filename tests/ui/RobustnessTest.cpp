// Bad and outsized input through the windows: the rules read only what they read, the
// window stays quick, and nothing a user saved is lost.
#include "GuiFixture.h"
#include "library/CodeLibrary.h"
#include "signal/BlockText.h"
#include "signal/ProntoConverter.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <filesystem>
#include <fstream>

namespace tavrel::test {
namespace {

class Robustness : public GuiFixture {
protected:
    SignalBlock readBytesOfDataArea() { return readBytes(form1->dataCells()); }
};

QString hugeProntoText()
{
    QString text = QStringLiteral("0000 006D 0002 0000 0060 0020 0010 0100");
    while (text.size() < 1'000'000)
        text += QStringLiteral(" 0015 0016");
    return text;
}

TEST_F(Robustness, megabyteProntoTextAndClipboard_readOnlyWhatTheRulesRead)
{
    const QString huge = hugeProntoText();
    const auto expected = convertPronto(huge.left(999).toStdString());
    ASSERT_TRUE(expected.has_value());

    form1->Memo1->setPlainText(huge);
    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(form1->Button1, Qt::LeftButton);
    const qint64 convertMs = timer.elapsed();
    EXPECT_EQ(dataRow(0)[1], "c1");
    EXPECT_EQ(readBytesOfDataArea(), *expected);

    services.clipboard = huge;
    timer.restart();
    trigger("PastefromClipboard1");
    const qint64 pasteMs = timer.elapsed();
    EXPECT_EQ(dataRow(0).mid(0, 3), (QStringList{"0", "6d", "2"}));
    EXPECT_LT(convertMs, 200); // the handlers, not the text box taking a megabyte
    EXPECT_LT(pasteMs, 200);
}

TEST_F(Robustness, cellsOfThousandsOfCharacters_copyGraphAndStoreWhole)
{
    const QString longCell(100'000, QLatin1Char('f'));
    form1->StringGrid1->texts()->setText(0, 1, longCell);
    form1->StringGrid1->texts()->setText(0, 2, QString(5000, QChar(0x263A)));
    trigger("CopytoClipboard1");
    ASSERT_TRUE(services.clipboard.has_value());
    EXPECT_TRUE(services.clipboard->contains(longCell + " "));

    trigger("Graph1");
    EXPECT_EQ(form2->model.GraphBytes[1], 0xFF); // overflow reads as all ones
    trigger("PasteFromDataEdit1");
    EXPECT_EQ(form1->EditLibrary->records[0][1], 0xFE);
    EXPECT_EQ(form1->EditLibrary->records[0][2], 0x00);
}

TEST_F(Robustness, emptyAndHugeSparseFiles_openQuicklyWithWhatTheyHold)
{
    {
        std::ofstream(dir.file("empty.lir"));
    }
    services.fileAnswers.push_back(path("empty.lir"));
    trigger("Open1");
    EXPECT_TRUE(services.messages.isEmpty());
    EXPECT_EQ(cell(form1->StringGrid2, 0), "");
    EXPECT_TRUE(form1->Panel1->text().endsWith("empty.lir"));

    const std::string sparse = dir.file("sparse.lir");
    {
        std::ofstream out(sparse, std::ios::binary);
        out.seekp(kNameOffset);
        out << "head";
    }
    std::filesystem::resize_file(sparse, 1ull << 30);
    services.fileAnswers.push_back(QString::fromStdString(sparse));
    QElapsedTimer timer;
    timer.start();
    trigger("Open1");
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_EQ(cell(form1->StringGrid2, 0), "head");
    EXPECT_EQ(cell(form1->StringGrid2, 1023), "");
}

TEST_F(Robustness, pathsWithBlanksAndLettersSaveAndOpen)
{
    std::filesystem::create_directory(dir.path() / "my códes");
    const QString file = path("my códes/Wohnzimmer Fernseh € ß.lir");
    form1->StringGrid3->texts()->setText(5, 0, QString::fromUtf8("Lautstärke +"));

    services.fileAnswers.push_back(file);
    trigger("MenuItem3");
    ASSERT_TRUE(services.messages.isEmpty()) << services.messages.join('\n').toStdString();
    EXPECT_EQ(form1->Panel2->text(), "Edit File: " + file);
    EXPECT_EQ(QFileInfo(file).size(), static_cast<qint64>(kLibraryFileSize));

    services.fileAnswers.push_back(file);
    trigger("Open1");
    EXPECT_EQ(form1->Panel1->text(), "Master File: " + file);
    EXPECT_EQ(cell(form1->StringGrid2, 5), QString::fromUtf8("Lautstärke +"));
}

TEST_F(Robustness, failedSaveOverAnExistingFile_keepsItWhole)
{
    const QString file = path("keep.lir");
    form1->StringGrid3->texts()->setText(0, 0, "original");
    services.fileAnswers.push_back(file);
    trigger("MenuItem3");
    const auto before = readAll(file.toStdString());
    ASSERT_EQ(before.size(), kLibraryFileSize);

    // The folder goes away under the file: the next save cannot even start.
    std::filesystem::rename(dir.path() / "keep.lir", dir.path() / "moved.lir");
    std::filesystem::create_directory(dir.path() / "keep.lir"); // a folder where the file was
    form1->StringGrid3->texts()->setText(0, 0, "changed");
    trigger("MenuItem2");
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_TRUE(services.messages[0].contains("keep.lir"));
    EXPECT_EQ(readAll(dir.file("moved.lir")), before);
    EXPECT_EQ(form1->Panel2->text(), "Edit File: " + file);
}

} // namespace
} // namespace tavrel::test
