#include "document/LibraryDocument.h"

#include "TempDir.h"
#include "formats/NamedCode.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

namespace tavrel {
namespace {

using test::readAll;
using test::TempDir;
using test::writeAll;

SignalBlock blockOf(std::uint8_t fill)
{
    SignalBlock block{};
    block.fill(fill);
    return block;
}

class LibraryDocumentTest : public ::testing::Test {
protected:
    TempDir dir;
    std::unique_ptr<LibraryDocument> doc = std::make_unique<LibraryDocument>();
    std::unique_ptr<CodeLibrary> master = std::make_unique<CodeLibrary>();
};

TEST_F(LibraryDocumentTest, everyKindOfChangeIsUnsavedUntilSavedAndTheFileHoldsIt)
{
    master->records[3].fill(0x33);
    const struct {
        const char* what;
        std::function<void(LibraryDocument&)> change;
        std::size_t row;
        std::uint8_t byte1; // byte 1 of the row's record in the file
        const char* name;   // the row's name in the file
    } cases[] = {
        {"a typed name", [](LibraryDocument& d) { d.setName(5, "TV ON"); }, 5, 0x00, "TV ON"},
        {"a stored block", [](LibraryDocument& d) { d.putBlock(6, blockOf(0x81)); }, 6, 0x81, ""},
        {"a paste from the master",
         [this](LibraryDocument& d) { d.pasteFromMaster(*master, 3, 3, 7); }, 7, 0x33,
         // the master's name field is 0x33 bytes up to byte 254, then the zero of byte 255
         "3333333333333333333333333333333"},
        {"an import",
         [](LibraryDocument& d) {
             d.placeCodes(8, {{"Power", blockOf(0x90)}});
         },
         8, 0x90, "Power"},
    };
    master->records[3][kRecordSize - 1] = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LibraryDocument fresh;
        ASSERT_FALSE(fresh.isModified());
        c.change(fresh);
        EXPECT_TRUE(fresh.isModified());

        const std::string path = dir.file("saved.lir");
        ASSERT_FALSE(fresh.saveAs(path));
        EXPECT_FALSE(fresh.isModified());
        EXPECT_EQ(fresh.path(), path);
        const auto file = readAll(path);
        ASSERT_EQ(file.size(), kLibraryFileSize);
        const std::size_t at = c.row * kRecordSize;
        EXPECT_EQ(file[at + 1], c.byte1);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[at + kNameOffset])), c.name);
    }
}

TEST_F(LibraryDocumentTest, aChangeTakenBackIsNoChange)
{
    doc->setName(2, "Volume");
    EXPECT_TRUE(doc->isModified());
    doc->setName(2, "");
    EXPECT_FALSE(doc->isModified());

    const auto before = doc->snapshot({10, 3});
    doc->placeCodes(10, {{"A", blockOf(0x85)}, {"B", blockOf(0x86)}});
    EXPECT_TRUE(doc->isModified());
    doc->restore(before);
    EXPECT_FALSE(doc->isModified());
    EXPECT_EQ(doc->name(10), "");
    EXPECT_EQ(doc->record(11)[1], 0);
}

TEST_F(LibraryDocumentTest, restoreBringsBackTheExactBytesAndNamesOfSavedRows)
{
    doc->placeCodes(0, {{"One", blockOf(0x81)}, {"Two", blockOf(0x82)}});
    ASSERT_FALSE(doc->saveAs(dir.file("a.lir")));
    const auto saved = doc->snapshot({0, 2});
    doc->putBlock(1, blockOf(0x99));
    doc->setName(0, "Changed");
    doc->restore(saved);
    EXPECT_FALSE(doc->isModified());
    EXPECT_EQ(doc->name(0), "One");
    EXPECT_EQ(doc->name(1), "Two");
    const auto record = doc->record(1);
    EXPECT_EQ(record[0], 0x82);
    EXPECT_EQ(record[223], 0x82);
    EXPECT_EQ(record[kNameOffset], 'T'); // the name field as the save wrote it
}

TEST_F(LibraryDocumentTest, namesKeepWhatWasTypedAndTheFileTheirFirst31CodePageCharacters)
{
    const std::string longName(40, 'x');
    doc->setName(0, longName);
    doc->setName(1, "caf\xC3\xA9 \xE2\x82\xAC");     // "café €" in UTF-8
    doc->setName(2, "\xC5\x82\xC3\xB3\xC5\xBC\x6B"); // "łóżk": ł and ż are not in the code page
    ASSERT_FALSE(doc->saveAs(dir.file("names.lir")));
    EXPECT_EQ(doc->name(0), longName); // the grid keeps showing all 40
    EXPECT_FALSE(doc->isModified());

    const auto file = readAll(dir.file("names.lir"));
    auto nameAt = [&](std::size_t row) {
        return std::string(reinterpret_cast<const char*>(&file[row * kRecordSize + kNameOffset]));
    };
    EXPECT_EQ(nameAt(0), std::string(31, 'x'));
    EXPECT_EQ(nameAt(1), "caf\xE9 \x80");
    EXPECT_EQ(nameAt(2), "?\xF3?k");

    LibraryDocument reopened;
    ASSERT_FALSE(reopened.open(dir.file("names.lir")));
    EXPECT_EQ(reopened.name(0), std::string(31, 'x'));
    EXPECT_EQ(reopened.name(1), "caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_FALSE(reopened.isModified());
}

TEST_F(LibraryDocumentTest, aFailedOpenOrSaveChangesNothing)
{
    doc->setName(4, "Keep me");
    doc->putBlock(4, blockOf(0x84));
    ASSERT_FALSE(doc->saveAs(dir.file("kept.lir")));
    doc->setName(4, "Unsaved");

    EXPECT_TRUE(doc->open(dir.file("missing.lir")));
    EXPECT_TRUE(doc->saveAs(dir.file("no-such-folder/x.lir")));
    EXPECT_EQ(doc->path(), dir.file("kept.lir"));
    EXPECT_EQ(doc->name(4), "Unsaved");
    EXPECT_EQ(doc->record(4)[1], 0x84);
    EXPECT_TRUE(doc->isModified());
}

TEST_F(LibraryDocumentTest, saveWithoutAFileIsAnErrorAndWritesNothing)
{
    doc->setName(0, "New");
    const auto error = doc->save();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->reason, "the library has no file yet");
    EXPECT_TRUE(doc->isModified());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(LibraryDocumentTest, openTakesTheRecordsNamesAndPathAndIsTheSavedState)
{
    std::vector<std::uint8_t> bytes(kLibraryFileSize, 0);
    bytes[9 * kRecordSize + 1] = 0x8A;
    const char name[] = "Mute";
    std::copy(name, name + 4, bytes.begin() + 9 * kRecordSize + kNameOffset);
    writeAll(dir.file("lib.lir"), bytes);
    doc->setName(9, "typed before the open");

    ASSERT_FALSE(doc->open(dir.file("lib.lir")));
    EXPECT_EQ(doc->name(9), "Mute");
    EXPECT_EQ(doc->record(9)[1], 0x8A);
    EXPECT_EQ(doc->path(), dir.file("lib.lir"));
    EXPECT_FALSE(doc->isModified());

    doc->clearAll();
    EXPECT_EQ(doc->path(), "");
    EXPECT_EQ(doc->name(9), "");
    EXPECT_EQ(doc->record(9)[1], 0);
    EXPECT_FALSE(doc->isModified());
}

// A file longer than a library opens with its first 262,144 bytes as the records; the document
// tells its size, its first save asks before it replaces the file, and that save writes a
// library of 262,144 bytes. A file one byte long is told the same way.
TEST_F(LibraryDocumentTest, aFileOfAnotherSize_opensToldByItsSizeAndItsFirstSaveAsks)
{
    for (const std::size_t size :
         {kLibraryFileSize + 1, kLibraryFileSize + 70000, std::size_t{1}}) {
        SCOPED_TRACE(size);
        std::vector<std::uint8_t> bytes(size, 0);
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<std::uint8_t>(i % 241 + 1);
        writeAll(dir.file("odd.lir"), bytes);
        ASSERT_FALSE(doc->open(dir.file("odd.lir")));
        EXPECT_EQ(doc->oddFileSize(), size);
        EXPECT_TRUE(doc->replacingAsks());
        if (size > kLibraryFileSize) {
            EXPECT_EQ(doc->record(1023)[254], bytes[kLibraryFileSize - 2]);
        }
        ASSERT_FALSE(doc->save());
        EXPECT_FALSE(doc->replacingAsks());
        EXPECT_EQ(readAll(dir.file("odd.lir")).size(), kLibraryFileSize);
        EXPECT_FALSE(doc->isModified());
    }
    writeAll(dir.file("exact.lir"), std::vector<std::uint8_t>(kLibraryFileSize, 0));
    ASSERT_FALSE(doc->open(dir.file("exact.lir")));
    EXPECT_EQ(doc->oddFileSize(), 0u);
    EXPECT_FALSE(doc->replacingAsks());
}

TEST_F(LibraryDocumentTest, theListenerHearsTheRowsEachChangeTouched)
{
    std::vector<RowRange> heard;
    doc->setListener([&](RowRange rows) { heard.push_back(rows); });
    master->records[0][1] = 1;
    doc->setName(3, "A");
    doc->setName(3, "A"); // the same name again is no change
    doc->putBlock(4, blockOf(1));
    doc->pasteFromMaster(*master, 1000, 1005, 1020); // four rows fit
    doc->placeCodes(1022, {{"x", {}}, {"y", {}}, {"z", {}}});
    doc->clearRows({1023, 5});                    // stops at the last row
    ASSERT_FALSE(doc->saveAs(dir.file("l.lir"))); // a save changes no row
    doc->clearAll();
    const std::vector<RowRange> want = {{3, 1}, {4, 1}, {1020, 4}, {1022, 2}, {1023, 1}, {0, 1024}};
    EXPECT_EQ(heard, want);
}

TEST_F(LibraryDocumentTest, importIntoEmptyRowsOnlyPassesOverRowsWithACodeOrAName)
{
    doc->setName(11, "named");
    doc->putBlock(12, blockOf(0x81));
    const auto placed = doc->placeCodes(10, {{"a", blockOf(0x90)}, {"b", blockOf(0x91)}}, true);
    EXPECT_EQ(placed.first, 10u);
    EXPECT_EQ(placed.span, 4u);
    EXPECT_EQ(placed.count, 2u);
    EXPECT_EQ(doc->name(10), "a");
    EXPECT_EQ(doc->name(11), "named");
    EXPECT_EQ(doc->record(12)[1], 0x81);
    EXPECT_EQ(doc->name(13), "b");
    EXPECT_EQ(placed.firstWritten, 10u);
    // The summary names the rows written, from the first, and that rows were passed over.
    ImportResult result;
    result.codeCount = 2;
    EXPECT_EQ(importSummary(result, placed), "Imported 2 codes into rows 10 to 13, passing over "
                                             "the rows that held a code or a name.");
    const auto one = doc->placeCodes(11, {{"c", blockOf(0x92)}}, true);
    EXPECT_EQ(one.firstWritten, 14u);
    result.codeCount = 1;
    EXPECT_EQ(importSummary(result, one), "Imported 1 code into row 14.");
    doc->clearRows({14, 1});

    doc->clearRows({10, 4});
    for (std::size_t row = 10; row < 14; ++row)
        EXPECT_TRUE(doc->isEmptyRow(row)) << row;
    EXPECT_FALSE(doc->isModified());

    // Past the last row nothing is written: 1023 is taken, so nothing fits.
    doc->setName(1023, "last");
    EXPECT_EQ(doc->placeCodes(1023, {{"x", blockOf(0x90)}}, true).count, 0u);
}

TEST_F(LibraryDocumentTest, placingCodes_fillsRowsDownStopsAtTheLastRecordAndSaysSo)
{
    ImportResult result;
    for (int i = 0; i < 5; ++i)
        result.codes.push_back({"c" + std::to_string(i), blockOf(0x90)});
    result.notes.push_back({7, "MUTE: no code after the name"});

    const PlacedRows placed = doc->placeCodes(1021, result.codes);
    EXPECT_EQ(placed.first, 1021u);
    EXPECT_EQ(placed.count, 3u);
    EXPECT_EQ(doc->name(1023), "c2");
    EXPECT_EQ(doc->record(1023)[1], 0x90);
    EXPECT_EQ(importSummary(result, placed), "Imported 3 codes into rows 1021 to 1023.\n"
                                             "2 more did not fit below the last row.\n"
                                             "line 7: MUTE: no code after the name");

    for (int i = 0; i < 12; ++i)
        result.notes.push_back({static_cast<std::size_t>(10 + i), "bad"});
    const std::string summary = importSummary(result, {0, 0});
    EXPECT_EQ(summary.rfind("No codes were imported.", 0), 0u);
    EXPECT_NE(summary.find("line 18: bad\nand 3 more."), std::string::npos) << summary;
}

// A code is encoded for its record only where it meets the library, and cut there with a note
// by the line it began on; a code of which a record can hold no pair whole takes no row.
TEST_F(LibraryDocumentTest, placingSignals_cutsThemForTheRecordAndLeavesOutWhatCannotBeHeld)
{
    ImportResult result;
    IrSignal endless;
    endless.carrierHz = 38000;
    endless.intro = {1'000'000'000, 0}; // a pulse of 1000 s: 25 million units, no record holds it
    result.codes.push_back({"ENDLESS", endless, 3});
    IrSignal longCode;
    longCode.carrierHz = 38000;
    for (int i = 0; i < 150; ++i)
        longCode.intro.insert(longCode.intro.end(), {560, 560});
    result.codes.push_back({"LONG", longCode, 5});
    IrSignal nec;
    nec.carrierHz = 38000;
    nec.intro = {9000, 4500, 560, 40000};
    result.codes.push_back({"SHORT", nec, 8});

    const PlacedRows placed = doc->placeCodes(10, result.codes);
    EXPECT_EQ(placed.count, 2u);
    EXPECT_EQ(placed.skipped, 1u);
    EXPECT_EQ(doc->name(10), "LONG");
    EXPECT_EQ(doc->record(10)[kNameOffset - 1], 0x90); // filled to its last byte: 14 + 2 units
    EXPECT_EQ(doc->name(11), "SHORT");
    EXPECT_EQ(doc->record(11)[1], 0xFE); // 9000 us: 225 units and 2, as a long run
    EXPECT_TRUE(doc->isEmptyRow(12));
    EXPECT_EQ(importSummary(result, placed),
              "Imported 2 codes into rows 10 to 11.\n"
              "line 3: ENDLESS: a library record (223 bytes) holds nothing of it whole; left out\n"
              "line 5: LONG: too long for a library record (223 bytes), 111 of its 150 pairs kept");
}

} // namespace
} // namespace tavrel

namespace tavrel {
namespace {

// A library's file changed by another program while it is open is noticed by its size, time,
// identity and content: a copy of the same bytes is no change, anything else is, until the
// user takes the file as it now is.
TEST(LibraryDocumentOnDisk, anotherProgramsChangeToTheFileIsNoticed)
{
    test::TempDir dir;
    const std::string path = dir.file("l.lir");
    std::vector<char> bytes(kLibraryFileSize, 0);
    bytes[1] = static_cast<char>(0x90);
    const auto write = [&](const std::vector<char>& content) {
        std::ofstream(path, std::ios::binary)
            .write(content.data(), static_cast<std::streamsize>(content.size()));
    };
    write(bytes);
    LibraryDocument doc;
    ASSERT_FALSE(doc.open(path));
    EXPECT_FALSE(doc.changedOnDisk());

    // The same bytes written again, at another time: no change.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    write(bytes);
    EXPECT_FALSE(doc.changedOnDisk());

    // Another program's import: a code in row 5.
    std::vector<char> changed = bytes;
    changed[5 * kRecordSize + 1] = static_cast<char>(0x91);
    write(changed);
    EXPECT_EQ(doc.changedOnDisk(), "another program changed its codes or names");
    doc.acceptDiskState();
    EXPECT_FALSE(doc.changedOnDisk());

    write(std::vector<char>(1000, 'x'));
    EXPECT_EQ(doc.changedOnDisk(), "it is now 1000 bytes, not the 262144 it was");
    std::filesystem::remove(path);
    EXPECT_EQ(doc.changedOnDisk(), "it is gone");

    // Its own save takes the file as it is.
    ASSERT_FALSE(doc.saveAs(path));
    EXPECT_FALSE(doc.changedOnDisk());
    LibraryDocument none;
    EXPECT_FALSE(none.changedOnDisk()); // no file at all
}

// What the file held when last opened or saved is what an unsaved edit is weighed against,
// and what a copy on disk is compared with, whichever rows the edits touched: a row changed,
// cleared, pasted over or restored reads as saved what the file held, not what it holds now.
TEST(LibraryDocumentOnDisk, theSavedBytesAreTheFilesNotTheEditedRows)
{
    test::TempDir dir;
    const std::string path = dir.file("l.lir");
    std::vector<char> bytes(kLibraryFileSize, 0);
    for (std::size_t row = 0; row < 12; ++row)
        bytes[row * kRecordSize + 1] = static_cast<char>(0x80 + row);
    std::memcpy(&bytes[4 * kRecordSize + kNameOffset], "Four", 5);
    const auto write = [&](const std::vector<char>& content) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ofstream(path, std::ios::binary)
            .write(content.data(), static_cast<std::streamsize>(content.size()));
    };
    write(bytes);
    CodeLibrary master;
    master.records[0].fill(0x55);
    LibraryDocument doc;
    ASSERT_FALSE(doc.open(path));
    const auto opened = doc.snapshot({0, kRecordCount});

    const struct {
        const char* what;
        std::function<void(LibraryDocument&)> change;
        std::size_t row; // a row the change touched
    } cases[] = {
        {"a stored block", [](LibraryDocument& d) { d.putBlock(4, blockOf(0x99)); }, 4},
        {"a paste", [&](LibraryDocument& d) { d.pasteFromMaster(master, 0, 0, 7); }, 7},
        {"an import",
         [](LibraryDocument& d) {
             d.placeCodes(9, {{"X", blockOf(0x97)}});
         },
         9},
        {"a cut",
         [](LibraryDocument& d) {
             d.clearRows({2, 2});
         },
         3},
        {"an undo over another row",
         [](LibraryDocument& d) {
             auto other = d.snapshot({4, 1});
             other.first = 10;
             d.restore(other);
         },
         10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change(doc);
        ASSERT_TRUE(doc.isModified());
        // The file written again as it was: no change on disk, the edit still unsaved.
        write(bytes);
        EXPECT_FALSE(doc.changedOnDisk());
        EXPECT_TRUE(doc.isModified());
        // The file made what the document now holds: that is another program's change.
        std::vector<char> edited = bytes;
        const auto record = doc.record(c.row);
        std::memcpy(&edited[c.row * kRecordSize], record.data(), kRecordSize);
        write(edited);
        EXPECT_EQ(doc.changedOnDisk(), "another program changed its codes or names");
        write(bytes);
        EXPECT_FALSE(doc.changedOnDisk());
        // Every row put back as opened: no change.
        doc.restore(opened);
        EXPECT_FALSE(doc.isModified());
    }
    // A save makes the edit the saved state.
    doc.putBlock(4, blockOf(0x99));
    doc.clearRows({2, 2});
    ASSERT_FALSE(doc.save());
    EXPECT_FALSE(doc.isModified());
    EXPECT_FALSE(doc.changedOnDisk());
    const auto saved = doc.snapshot({0, kRecordCount});
    doc.putBlock(4, blockOf(0x11));
    EXPECT_TRUE(doc.isModified());
    doc.restore(saved);
    EXPECT_FALSE(doc.isModified());
    const auto file = readAll(path);
    EXPECT_EQ(file[4 * kRecordSize + 1], 0x99);
    EXPECT_EQ(file[3 * kRecordSize + 1], 0x00);
    EXPECT_EQ(file[5 * kRecordSize + 1], 0x85);
    write(std::vector<char>(file.begin(), file.end()));
    EXPECT_FALSE(doc.changedOnDisk()); // the saved bytes are now the new file's
}

} // namespace
} // namespace tavrel
