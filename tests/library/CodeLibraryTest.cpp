#include "library/CodeLibrary.h"

#include "TempDir.h"
#include "library/AtomicFile.h"
#include "signal/BlockText.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <random>

namespace tavrel {
namespace {

using test::readAll;
using test::TempDir;
using test::writeAll;

std::vector<std::uint8_t> patternBytes(std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i % 251 + 1); // never zero
    return bytes;
}

class CodeLibraryTest : public ::testing::Test {
protected:
    TempDir dir;
    std::unique_ptr<CodeLibrary> master = std::make_unique<CodeLibrary>();
    std::unique_ptr<CodeLibrary> edit = std::make_unique<CodeLibrary>();
    NameList names;
};

TEST_F(CodeLibraryTest, loadShortFile_zeroFillsTheRestAndEndsEveryNameAtByte255)
{
    const std::string path = dir.file("short.lir");
    const auto bytes = patternBytes(1000);
    writeAll(path, bytes);
    edit->records[900].fill(0xAA); // stale contents must not survive a load

    ASSERT_FALSE(loadFile(*edit, path));
    EXPECT_EQ(edit->path, path);
    for (std::size_t i = 0; i < kLibraryFileSize; ++i) {
        const std::uint8_t got = edit->records[i / kRecordSize][i % kRecordSize];
        std::uint8_t want = i < bytes.size() ? bytes[i] : 0;
        if (i % kRecordSize == kRecordSize - 1)
            want = 0;
        ASSERT_EQ(got, want) << "byte " << i;
    }
    // Record 3 holds 232 bytes of the file: its name field starts with 8 of them.
    EXPECT_EQ(recordName(*edit, 3).size(), 8u);
    EXPECT_EQ(recordName(*edit, 4), "");
}

TEST_F(CodeLibraryTest, nameFieldWithoutZeroShowsItsFirst31Bytes)
{
    std::vector<std::uint8_t> bytes(kLibraryFileSize, 0);
    std::fill(bytes.begin() + kNameOffset, bytes.begin() + kRecordSize, 'A');
    const std::string path = dir.file("full-name.lir");
    writeAll(path, bytes);

    ASSERT_FALSE(loadFile(*master, path));
    EXPECT_EQ(recordName(*master, 0), std::string(31, 'A'));
    EXPECT_EQ(recordNames(*master)[0], std::string(31, 'A'));
}

TEST_F(CodeLibraryTest, loadLongFile_readsOnlyTheFirst262144Bytes)
{
    const std::string path = dir.file("long.lir");
    auto bytes = patternBytes(kLibraryFileSize + 5000);
    writeAll(path, bytes);
    ASSERT_FALSE(loadFile(*master, path));
    EXPECT_EQ(master->records[1023][254], bytes[kLibraryFileSize - 2]);
    EXPECT_EQ(master->records[1023][255], 0);
}

TEST_F(CodeLibraryTest, loadFailure_changesNothingAndSaysWhy)
{
    const std::string good = dir.file("good.lir");
    writeAll(good, patternBytes(kLibraryFileSize));
    ASSERT_FALSE(loadFile(*edit, good));
    const auto before = edit->records;

    // A FIFO nobody writes to is refused at once rather than waited on.
    const std::string fifo = dir.file("fifo.lir");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    struct Case {
        std::string path;
        std::string reason;
    };
    for (const Case& c : std::vector<Case>{
             {dir.file("missing.lir"), systemReason(ENOENT)},
             {dir.path().string(), systemReason(EISDIR)},
             {fifo, kNotRegularFile},
             {"/dev/zero", kNotRegularFile},
         }) {
        const auto error = loadFile(*edit, c.path);
        ASSERT_TRUE(error.has_value()) << c.path;
        EXPECT_EQ(error->path, c.path);
        EXPECT_EQ(error->reason, c.reason);
        EXPECT_EQ(edit->path, good);
        EXPECT_TRUE(edit->records == before);
    }
}

// Read as a library file only when it is one: any other size is refused with that size, and
// the library is left as it was.
TEST_F(CodeLibraryTest, exactSize_refusesAFileOfAnyOtherSizeWithItsSize)
{
    const std::string good = dir.file("good.lir");
    writeAll(good, patternBytes(kLibraryFileSize));
    ASSERT_FALSE(loadFile(*edit, good, FileSize::Exact));
    const auto before = edit->records;
    for (const auto& [size, reason] : std::vector<std::pair<std::size_t, std::string>>{
             {0, "0 bytes, not a library (262,144 bytes)"},
             {1, "1 byte, not a library (262,144 bytes)"},
             {999, "999 bytes, not a library (262,144 bytes)"},
             {7712, "7,712 bytes, not a library (262,144 bytes)"},
             {kLibraryFileSize - 1, "262,143 bytes, not a library (262,144 bytes)"},
             {kLibraryFileSize + 1, "262,145 bytes, not a library (262,144 bytes)"},
             {1234567, "1,234,567 bytes, not a library (262,144 bytes)"},
         }) {
        const std::string path = dir.file("other.lir");
        writeAll(path, std::vector<std::uint8_t>(size, 7));
        const auto error = loadFile(*edit, path, FileSize::Exact);
        ASSERT_TRUE(error.has_value()) << size;
        EXPECT_EQ(error->reason, reason);
        EXPECT_TRUE(edit->records == before) << size;
        EXPECT_EQ(edit->path, good);
        EXPECT_FALSE(loadFile(*master, path)) << "any size is read without FileSize::Exact";
    }
}

TEST_F(CodeLibraryTest, failedSave_leavesTheLibraryByteForByteAsItWas)
{
    edit->records[3].fill(0x77);
    names[3] = "typed, never saved";
    const std::string path = edit->path = dir.file("earlier.lir");
    const auto before = edit->records;
    const auto error = saveFile(*edit, dir.file("no-such-folder/x.lir"), names);
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(edit->records == before);
    EXPECT_EQ(edit->path, path);

    ASSERT_FALSE(saveFile(*edit, dir.file("saved.lir"), names));
    EXPECT_EQ(recordName(*edit, 3), "typed, never saved"); // the names reach the records once saved
}

TEST_F(CodeLibraryTest, saveUntouchedLibrary_writesZerosButTypedNames)
{
    names[0] = "Power";
    names[1023] = std::string(40, 'x'); // kept to 31 characters
    const std::string path = dir.file("new.lir");
    ASSERT_FALSE(saveFile(*edit, path, names));
    EXPECT_EQ(edit->path, path);

    const auto bytes = readAll(path);
    ASSERT_EQ(bytes.size(), kLibraryFileSize);
    std::vector<std::uint8_t> want(kLibraryFileSize, 0);
    std::copy_n("Power", 5, want.begin() + kNameOffset);
    std::fill_n(want.begin() + 1023 * kRecordSize + kNameOffset, 31, 'x');
    EXPECT_EQ(bytes, want);
}

TEST_F(CodeLibraryTest, saveEmptyName_writesOneZeroAndKeepsTheBytesBehindIt)
{
    edit->records[5].fill(0x55);
    names[5] = "";
    ASSERT_FALSE(saveFile(*edit, dir.file("a.lir"), names));
    const auto bytes = readAll(dir.file("a.lir"));
    const std::size_t at = 5 * kRecordSize;
    EXPECT_EQ(bytes[at + kNameOffset], 0);
    for (std::size_t i = kNameOffset + 1; i < kRecordSize; ++i)
        EXPECT_EQ(bytes[at + i], 0x55) << i;
    EXPECT_EQ(bytes[at + 223], 0x55);
}

TEST_F(CodeLibraryTest, putBlockThenSave_namesTheRecordAndKeepsTheRestOfTheBlock)
{
    CellTexts cells;
    for (std::size_t i = 0; i < cells.size(); ++i)
        cells[i] = i % 2 ? "ff" : "7f";
    const SignalBlock bytes = readRecordBytes(cells);
    putBlock(*edit, 12, bytes);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), recordBytes(*edit, 12).begin()));

    names[12] = "TV ON";
    ASSERT_FALSE(saveFile(*edit, dir.file("tv.lir"), names));
    const auto file = readAll(dir.file("tv.lir"));
    const std::size_t at = 12 * kRecordSize;
    EXPECT_EQ(std::string(file.begin() + at + 224, file.begin() + at + 229), "TV ON");
    EXPECT_EQ(file[at + 229], 0);
    for (std::size_t i = 230; i < kRecordSize; ++i)
        EXPECT_EQ(file[at + i], bytes[i]) << i;
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 224, file.begin() + at));
}

TEST_F(CodeLibraryTest, pasteFromMaster_copiesRecordsAndNamesAndStopsAtTheLastRecord)
{
    for (std::size_t i = 0; i < kRecordCount; ++i) {
        master->records[i].fill(static_cast<std::uint8_t>(i % 200 + 1));
        master->records[i][kNameOffset + 3] = 0; // names of three characters
    }
    edit->records[1019].fill(0xEE);

    const auto names1 = pasteFromMaster(*master, *edit, 1000, 1005, 1020);
    ASSERT_EQ(names1.size(), 4u);
    for (std::size_t n = 0; n < 4; ++n) {
        EXPECT_EQ(edit->records[1020 + n], master->records[1000 + n]);
        EXPECT_EQ(names1[n], recordName(*master, 1000 + n));
    }
    EXPECT_EQ(edit->records[1019][0], 0xEE);

    const auto names2 = pasteFromMaster(*master, *edit, 10, 12, 500);
    ASSERT_EQ(names2.size(), 3u);
    EXPECT_EQ(edit->records[502], master->records[12]);

    EXPECT_TRUE(pasteFromMaster(*master, *edit, 12, 10, 0).empty());
    EXPECT_TRUE(pasteFromMaster(*master, *edit, 5, 6, 5000).empty());
}

// Counts the writes of a save; with `most` set, each write takes at most that many bytes, as a
// system may.
class CountingFileSystem : public FileSystem {
public:
    explicit CountingFileSystem(std::size_t most = 0)
        : most_(most)
    {
    }
    ssize_t write(int fd, const void* data, std::size_t size) override
    {
        ++writes;
        return FileSystem::write(fd, data, most_ == 0 ? size : std::min(size, most_));
    }
    int writes = 0;

private:
    std::size_t most_;
};

// A save hands the whole file to the system at once, and follows a short write up to the end.
TEST_F(CodeLibraryTest, save_writesTheFileInOneCall_andFollowsUpShortWrites)
{
    for (std::size_t i = 0; i < kRecordCount; ++i)
        edit->records[i].fill(static_cast<std::uint8_t>(i % 251 + 1));
    struct Case {
        std::size_t most;
        int writes;
    };
    for (const Case c : {Case{0, 1}, Case{100000, 3}}) {
        CountingFileSystem counting(c.most);
        const std::string path = dir.file("counted.lir");
        ASSERT_FALSE(saveFile(*edit, path, names, counting));
        EXPECT_EQ(counting.writes, c.writes) << c.most;
        ASSERT_FALSE(loadFile(*master, path, FileSize::Exact));
        for (std::size_t i = 0; i < kRecordCount; i += 101)
            EXPECT_EQ(master->records[i][7], i % 251 + 1) << i;
    }
}

TEST_F(CodeLibraryTest, saveThenLoad_keepsEveryByteTheFormatKeeps)
{
    std::mt19937 random(7);
    for (auto& record : edit->records)
        for (auto& b : record)
            b = static_cast<std::uint8_t>(random());
    for (std::size_t i = 0; i < kRecordCount; ++i)
        names[i] = "code \xE9\x80 " + std::to_string(i) + std::string(i % 40, 'n');

    const std::string path = dir.file("round.lir");
    ASSERT_FALSE(saveFile(*edit, path, names));
    ASSERT_FALSE(loadFile(*master, path));
    for (std::size_t i = 0; i < kRecordCount; ++i) {
        EXPECT_EQ(recordName(*master, i), names[i].substr(0, kNameMaxChars)) << i;
        auto expected = edit->records[i];
        expected[kRecordSize - 1] = 0;
        EXPECT_EQ(master->records[i], expected) << i;
    }
}

} // namespace
} // namespace tavrel
