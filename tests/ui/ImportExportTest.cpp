// Codes in and out in bulk from the edit grid's menu.
#include "GuiFixture.h"
#include "library/CodeLibrary.h"
#include "signal/ProntoConverter.h"

#include <QFileInfo>

#include <fstream>
#include <sstream>

namespace tavrel::test {
namespace {

const char* const kExample = "0000 006D 0002 0000 0060 0020 0010 0100";

class ImportExport : public GuiFixture {
protected:
    std::string writeText(const std::string& name, const std::string& text)
    {
        std::ofstream(dir.file(name)) << text;
        return dir.file(name);
    }
    std::string readText(const std::string& name)
    {
        std::ifstream file(dir.file(name));
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
};

TEST_F(ImportExport, importFillsRowsFromTheCurrentOneAndSaysWhatHappened)
{
    const std::string list = writeText("codes.txt", std::string("Power: ") + kExample +
                                                        "\n# a comment\nbroken: 0100 006D\n" +
                                                        "Caf\xC3\xA9\t" + kExample + "\n");
    clickCell(editGrid(), 1022);
    services.fileAnswers.push_back(QString::fromStdString(list));
    trigger("importCodes");

    EXPECT_EQ(services.dialogTitles.last(), "Import Codes");
    EXPECT_EQ(
        services.dialogFilters.last(),
        "All code files (*.txt *.conf *.ir *.json *.mode2 *.csv);;"
        "Pronto list (*.txt);;LIRC remote (*.conf);;Flipper Zero IR file (*.ir);;"
        "Broadlink codes (*.txt);;SmartIR code file (*.json);;Global Cache sendir list (*.txt);;"
        "mode2 pulse and space text (*.txt *.mode2);;"
        "IRDB codes (*.csv);;All files (*)");
    EXPECT_EQ(cell(editGrid(), 1022), "Power");
    EXPECT_EQ(cell(editGrid(), 1023), QString::fromUtf8("Café"));
    EXPECT_EQ(mainWindow->editLibrary().records[1023][1], 0xC1);
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_EQ(services.messageTitles[0], "Tavrel");
    EXPECT_EQ(services.messages[0].toStdString(),
              "Imported 2 codes into rows 1022 to 1023.\n"
              "line 3: broken: not a learned Pronto code (its first word is not 0000)");
    EXPECT_TRUE(mainWindow->hasUnsavedChanges());
}

// A code an import cut to fit its record runs to the record's last byte: its row is tinted and
// its tooltip says it may have been cut; a row whose code fits says nothing.
TEST_F(ImportExport, aRowWhoseCodeFillsItsRecordShowsIt)
{
    // SmartIR's Panasonic air conditioner: three codes of 220 pairs, a record holds 111.
    const std::string climate =
        std::string(TAVREL_TEST_DATA) + "/broadlink/smartir-panasonic-1020-excerpt.json";
    const std::string list = writeText("codes.txt", std::string("Power: ") + kExample + "\n");
    clickCell(editGrid(), 0);
    services.fileAnswers.push_back(QString::fromStdString(climate));
    trigger("importCodes");
    clickCell(editGrid(), 3);
    services.fileAnswers.push_back(QString::fromStdString(list));
    trigger("importCodes");
    QAbstractItemModel* model = editGrid()->model();
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(model->index(row, 0).data(Qt::ToolTipRole).toString().toStdString(),
                  kFillsRecordNote)
            << row;
        EXPECT_TRUE(model->index(row, 0).data(Qt::BackgroundRole).isValid()) << row;
    }
    EXPECT_EQ(cell(editGrid(), 3), "Power");
    EXPECT_FALSE(model->index(3, 0).data(Qt::ToolTipRole).isValid());
    EXPECT_FALSE(model->index(3, 0).data(Qt::BackgroundRole).isValid());
    // Undone, the rows are empty again and nothing is marked.
    trigger("undo");
    trigger("undo");
    EXPECT_FALSE(model->index(0, 0).data(Qt::ToolTipRole).isValid());
}

TEST_F(ImportExport, importOfALircRemoteAndOfAnUnreadableFile)
{
    const std::string remote = writeText("remote.lircd.conf", R"(
begin remote
  name RAW
  flags RAW_CODES
  gap 40000
  frequency 36000
  begin raw_codes
    name KEY_OK
      900 450 560 560 560
  end raw_codes
end remote
)");
    services.fileAnswers.push_back(QString::fromStdString(remote));
    trigger("importCodes");
    EXPECT_EQ(cell(editGrid(), 0), "KEY_OK");
    EXPECT_EQ(mainWindow->editLibrary().records[0][0], 0x7F); // 36 kHz

    services.messages.clear();
    services.fileAnswers.push_back(path("missing.txt"));
    trigger("importCodes");
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_TRUE(services.messages[0].startsWith("Could not import"));
    EXPECT_TRUE(services.messages[0].contains("No such file or directory"));
}

// A file in which no entry is a code changes nothing (no undo step, nothing to save) and says
// why each entry is none.
TEST_F(ImportExport, importOfAFileWithoutACodeChangesNothing_andSaysWhy)
{
    const std::string flipper =
        writeText("none.ir", "Filetype: IR signals file\nVersion: 1\nname: Blank\ntype: raw\n"
                             "frequency: 38000\nduty_cycle: 0.33\ndata: 0 4470 0 552\n");
    services.fileAnswers.push_back(QString::fromStdString(flipper));
    trigger("importCodes");
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_EQ(services.messages[0].toStdString(),
              "No codes were imported.\n"
              "line 3: Blank: no pulse: every mark of its data is 0 us; left out");
    EXPECT_EQ(cell(editGrid(), 0), "");
    EXPECT_FALSE(action("undo")->isEnabled());
    EXPECT_FALSE(mainWindow->hasUnsavedChanges());
}

TEST_F(ImportExport, exportWritesTheFormatTheFilterPicks_withTheNamesAsTheGridShowsThem)
{
    dataArea()->showBytes(*convertPronto(kExample));
    clickCell(editGrid(), 4);
    dataArea()->showBytes(*convertPronto(kExample)); // the click showed record 4
    trigger("pasteFromDataArea");
    typeName(4, "TV on"); // typed, not yet saved

    services.fileAnswers.push_back(path("out.txt"));
    trigger("exportCodes");
    EXPECT_EQ(
        services.dialogFilters.last(),
        "Pronto list (*.txt);;LIRC remote (*.conf);;Flipper Zero IR file (*.ir);;"
        "Broadlink codes (*.txt);;SmartIR code file (*.json);;Global Cache sendir list (*.txt);;"
        "mode2 pulse and space text (*.txt *.mode2)");
    const std::string pronto = readText("out.txt");
    ASSERT_EQ(pronto.rfind("TV on: 0000 ", 0), 0u) << pronto;
    EXPECT_EQ(convertPronto(pronto.substr(7)), convertPronto(kExample));

    services.fileAnswers.push_back(path("none.conf"));
    services.filterAnswers.push_back("LIRC remote (*.conf)");
    trigger("exportCodes"); // the remote's name is asked for; Cancel writes nothing
    EXPECT_EQ(services.textQuestions.last(), "Export Codes: Name of the LIRC remote: [tavrel]");
    EXPECT_FALSE(QFileInfo::exists(path("none.conf")));

    services.fileAnswers.push_back(path("out.conf"));
    services.filterAnswers.push_back("LIRC remote (*.conf)");
    services.textAnswers.push_back(QStringLiteral("living room"));
    trigger("exportCodes");
    const std::string lirc = readText("out.conf");
    EXPECT_NE(lirc.find("  name  living_room\n"), std::string::npos) << lirc;
    EXPECT_NE(lirc.find("begin raw_codes"), std::string::npos);
    EXPECT_NE(lirc.find("name TV_on"), std::string::npos);
    EXPECT_TRUE(services.messages.isEmpty()) << services.messages.join("\n").toStdString();

    services.fileAnswers.push_back(path("no-such-folder/out.txt"));
    trigger("exportCodes");
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_TRUE(services.messages[0].startsWith("Could not export to"));
}

// Save As and Export offer the library's own name and never a file imported or dropped; an
// export never replaces a library's own file, and never offers it.
TEST_F(ImportExport, dialogsOfferTheLibrarysNameNeverAnImportedFileNorALibraryToReplace)
{
    const std::string json =
        writeText("smartir_media_1000.json", std::string("Power: ") + kExample + "\n");
    services.fileAnswers.push_back(QString::fromStdString(json));
    trigger("importCodes");
    ASSERT_EQ(cell(editGrid(), 0), "Power");
    trigger("saveEditAs"); // cancelled
    trigger("exportCodes");
    EXPECT_EQ(services.dialogNames, (QStringList{"", ""})); // no library file: no name

    services.fileAnswers.push_back(path("tv.conf")); // a library named like a LIRC remote
    trigger("saveEditAs");
    ASSERT_EQ(mainWindow->editFileName(), dir.file("tv.conf"));
    const auto library = readText("tv.conf");
    ASSERT_EQ(library.size(), kLibraryFileSize);
    services.fileAnswers.push_back(QString::fromStdString(json));
    trigger("importCodes"); // into row 0 again: answered Cancel
    trigger("saveEditAs");
    trigger("exportCodes");
    EXPECT_EQ(services.dialogNames.mid(2), (QStringList{"", "tv.conf", "tv.txt"}));

    // The LIRC filter turns the offered name into the library's own: refused, nothing written.
    services.messages.clear();
    services.fileAnswers.push_back(path("tv.conf"));
    services.filterAnswers.push_back("LIRC remote (*.conf)");
    services.textAnswers.push_back("tv");
    trigger("exportCodes");
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_EQ(services.messages[0].toStdString(), "Could not export to \"" + dir.file("tv.conf") +
                                                      "\": it is the edit library's own file.");
    EXPECT_EQ(readText("tv.conf"), library);

    // A library named .txt: its own name with the Pronto list's extension is not offered.
    services.fileAnswers.push_back(path("remotes.txt"));
    trigger("saveEditAs");
    trigger("exportCodes");
    EXPECT_EQ(services.dialogNames.last(), "");

    // The master library's file is refused too.
    services.fileAnswers.push_back(path("tv.conf"));
    trigger("openMaster");
    services.messages.clear();
    services.fileAnswers.push_back(path("tv.conf"));
    services.filterAnswers.push_back("LIRC remote (*.conf)");
    services.textAnswers.push_back("tv");
    trigger("exportCodes");
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_TRUE(services.messages[0].endsWith("it is the master library's own file."))
        << services.messages[0].toStdString();
    EXPECT_EQ(readText("tv.conf"), library);
}

} // namespace
} // namespace tavrel::test
