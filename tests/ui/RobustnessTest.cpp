// Bad and outsized input through the windows: the rules read only what they read, the
// program reads only its 256 KiB of a huge file, and nothing a user saved is lost.
#include "GuiFixture.h"
#include "library/CodeLibrary.h"
#include "signal/BlockText.h"
#include "signal/ProntoConverter.h"

#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>

namespace tavrel::test {
namespace {

class Robustness : public GuiFixture {
protected:
    SignalBlock readBytesOfDataArea() { return readBytes(dataArea()->cells()); }
};

// A code of 127 pairs (254 element bytes, the most a block holds) whose words run far past the
// first thousand characters, followed by a megabyte of words the code does not declare.
QString hugeProntoText()
{
    QString text = QStringLiteral("0000 006D 007F 0000");
    while (text.size() < 1'000'000)
        text += QStringLiteral(" 0015 0016");
    return text;
}

TEST_F(Robustness, megabyteProntoTextAndClipboard_readOnlyWhatTheRulesRead)
{
    const QString huge = hugeProntoText();
    prontoBox()->setPlainText(huge);
    QTest::mouseClick(convertButton(), Qt::LeftButton);
    // Each pair is 21 x 26 us on (15 units, plus 2: 0x90) and 22 x 26 us off (15 units, less
    // 2: 0x0d); the last pair's words stand at characters 1,285 to 1,294.
    SignalBlock expected{};
    expected[0] = 0x78;
    for (std::size_t i = 1; i < 255; i += 2) {
        expected[i] = 0x90;
        expected[i + 1] = 0x0d;
    }
    EXPECT_EQ(readBytesOfDataArea(), expected);
    // The code fits the block exactly; the words after the declared pairs are noted.
    ASSERT_EQ(services.messages.size(), 1);
    // The tokenizer reads 1000 words: 498 pairs after the header.
    EXPECT_EQ(services.messages[0].toStdString(),
              "declares 127 + 0 pairs, holds 498: the words after them are not read");

    // Pasted, the Pronto text is read as Convert reads it.
    dataArea()->showCells(CellTexts{});
    services.clipboard = huge;
    trigger("pasteDataArea");
    EXPECT_EQ(readBytesOfDataArea(), expected);
}

TEST_F(Robustness, cellsOfThousandsOfCharacters_copyGraphAndStoreWhole)
{
    const QString longCell(100'000, QLatin1Char('f'));
    dataArea()->texts()->setText(0, 1, longCell);
    dataArea()->texts()->setText(0, 2, QString(5000, QChar(0x263A)));
    trigger("copyDataArea");
    ASSERT_TRUE(services.clipboard.has_value());
    EXPECT_TRUE(services.clipboard->contains(longCell + " "));

    trigger("showGraph");
    EXPECT_EQ(graphWindow->waveform().graphBytes()[1], 0xFF); // overflow reads as all ones
    trigger("pasteFromDataArea");
    EXPECT_EQ(mainWindow->editLibrary().records[0][1], 0xFE);
    EXPECT_EQ(mainWindow->editLibrary().records[0][2], 0x00);
}

TEST_F(Robustness, emptyAndHugeSparseFiles_openWithWhatTheyHold)
{
    {
        std::ofstream(dir.file("empty.lir"));
    }
    services.fileAnswers.push_back(path("empty.lir"));
    trigger("openMaster");
    EXPECT_TRUE(services.messages.isEmpty());
    EXPECT_EQ(cell(masterGrid(), 0), "");
    EXPECT_TRUE(captionBar("masterCaption")->text().endsWith("empty.lir"));

    const std::string sparse = dir.file("sparse.lir");
    {
        std::ofstream out(sparse, std::ios::binary);
        out.seekp(kNameOffset);
        out << "head";
    }
    std::filesystem::resize_file(sparse, 1ull << 30);
    services.fileAnswers.push_back(QString::fromStdString(sparse));
    trigger("openMaster");
    EXPECT_EQ(cell(masterGrid(), 0), "head");
    EXPECT_EQ(cell(masterGrid(), 1023), "");
}

TEST_F(Robustness, pathsWithBlanksAndLettersSaveAndOpen)
{
    std::filesystem::create_directory(dir.path() / "my códes");
    const QString file = path("my códes/Wohnzimmer Fernseh € ß.lir");
    typeName(5, QString::fromUtf8("Lautstärke +"));

    services.fileAnswers.push_back(file);
    trigger("saveEditAs");
    ASSERT_TRUE(services.messages.isEmpty()) << services.messages.join('\n').toStdString();
    EXPECT_EQ(captionBar("editCaption")->text(), "Edit File: " + file);
    EXPECT_EQ(QFileInfo(file).size(), static_cast<qint64>(kLibraryFileSize));

    services.fileAnswers.push_back(file);
    trigger("openMaster");
    EXPECT_EQ(captionBar("masterCaption")->text(), "Master File: " + file);
    EXPECT_EQ(cell(masterGrid(), 5), QString::fromUtf8("Lautstärke +"));
}

// Holds writes to at most `bytes` per file for its lifetime, the way a full disk or a quota
// would stop a save part-way; root is held too.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN); // the write fails instead of killing us
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST_F(Robustness, failedSaveOverAnExistingFile_keepsItWhole)
{
    const QString file = path("keep.lir");
    typeName(0, "original");
    services.fileAnswers.push_back(file);
    trigger("saveEditAs");
    const auto before = readAll(file.toStdString());
    ASSERT_EQ(before.size(), kLibraryFileSize);

    typeName(0, "changed");
    {
        const FileSizeLimit limit(kLibraryFileSize / 2); // the save stops half-way
        trigger("saveEdit");
    }
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_TRUE(services.messages[0].contains("keep.lir")) << services.messages[0].toStdString();
    EXPECT_EQ(readAll(file.toStdString()), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1); // nothing of the failed attempt is left beside it
    EXPECT_EQ(captionBar("editCaption")->text(), "Edit File: " + file);
}

} // namespace
} // namespace tavrel::test
