// Saving must never lose the file it replaces: every way the write can fail leaves the old
// file byte for byte, leaves no temporary file behind, and reports the error.
#include "library/AtomicFile.h"

#include "TempDir.h"
#include "library/CodeLibrary.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <memory>

namespace tavrel {
namespace {

namespace fs = std::filesystem;
using test::readAll;
using test::TempDir;
using test::writeAll;

// Fails one chosen call with a chosen errno; every other call goes to the system.
class FaultyFileSystem : public FileSystem {
public:
    enum class Point { CreateTemp, Write, Sync, Close, Rename };
    FaultyFileSystem(Point point, int writeNumber = 0)
        : point_(point)
        , writeNumber_(writeNumber)
    {
    }

    int createTemp(std::string& pathTemplate) override
    {
        return fail(Point::CreateTemp, EACCES) ? -1 : FileSystem::createTemp(pathTemplate);
    }
    ssize_t write(int fd, const void* data, std::size_t size) override
    {
        if (point_ == Point::Write && writes_++ == writeNumber_) {
            errno = ENOSPC;
            return -1;
        }
        return FileSystem::write(fd, data, size);
    }
    int sync(int fd) override { return fail(Point::Sync, EIO) ? -1 : FileSystem::sync(fd); }
    int close(int fd) override
    {
        if (point_ == Point::Close) {
            FileSystem::close(fd); // the descriptor is gone either way, as with a real close
            errno = EIO;
            return -1;
        }
        return FileSystem::close(fd);
    }
    int rename(const std::string& from, const std::string& to) override
    {
        return fail(Point::Rename, EXDEV) ? -1 : FileSystem::rename(from, to);
    }

private:
    bool fail(Point point, int errorNumber)
    {
        if (point_ != point)
            return false;
        errno = errorNumber;
        return true;
    }
    Point point_;
    int writeNumber_;
    int writes_ = 0;
};

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        oldBytes.assign(kLibraryFileSize, 0x5A);
        writeAll(target, oldBytes);
        for (auto& record : library->records)
            record.fill(0xC3);
    }

    // The old file is whole and alone in its folder.
    void expectOldFileIntact(const std::string& what)
    {
        EXPECT_EQ(readAll(target), oldBytes) << what;
        int entries = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path()))
            ++entries;
        EXPECT_EQ(entries, 1) << what << ": a temporary file was left behind";
    }

    TempDir dir;
    std::string target = dir.file("codes.lir");
    std::vector<std::uint8_t> oldBytes;
    std::unique_ptr<CodeLibrary> library = std::make_unique<CodeLibrary>();
};

TEST_F(AtomicFileTest, failureAtEveryPoint_keepsTheOldFileAndReportsIt)
{
    using Point = FaultyFileSystem::Point;
    std::vector<std::pair<std::string, FaultyFileSystem>> faults = {
        {"create", FaultyFileSystem(Point::CreateTemp)},
        {"sync", FaultyFileSystem(Point::Sync)},
        {"close", FaultyFileSystem(Point::Close)},
        {"rename", FaultyFileSystem(Point::Rename)},
    };
    for (int record = 0; record < static_cast<int>(kRecordCount); ++record)
        faults.emplace_back("write of record " + std::to_string(record),
                            FaultyFileSystem(Point::Write, record));

    for (auto& [what, faulty] : faults) {
        const auto error = writeFileAtomically(target, fileBytes(*library), kRecordSize, faulty);
        ASSERT_TRUE(error.has_value()) << what;
        EXPECT_EQ(error->path, target);
        EXPECT_FALSE(error->reason.empty());
        expectOldFileIntact(what);
    }
}

TEST_F(AtomicFileTest, fileSizeLimit_keepsTheOldFileAndReportsIt)
{
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    limited.rlim_cur = 100000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);

    NameList names;
    const auto error = saveFile(*library, target, names);

    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->reason, systemReason(EFBIG));
    EXPECT_TRUE(library->path.empty());
    expectOldFileIntact("file-size limit");
}

TEST_F(AtomicFileTest, folderThatCannotBeWritten_keepsTheOldFileAndReportsIt)
{
    // Root writes anywhere, so the attempt runs in a child that has given up root.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec |
                                    fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && setuid(65534) != 0)
            _exit(3);
        NameList names;
        const auto error = saveFile(*library, target, names);
        _exit(!error ? 1 : error->reason == systemReason(EACCES) ? 0 : 2);
    }
    int status = 0;
    waitpid(child, &status, 0);
    fs::permissions(dir.path(), fs::perms::owner_all);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: saved anyway, 2: another reason, 3: setuid failed";
    expectOldFileIntact("read-only folder");
}

TEST_F(AtomicFileTest, badTargets_areReportedAndNothingIsLeft)
{
    NameList names;
    for (const std::string& bad : {dir.file("no-such-folder/codes.lir"), dir.path().string(),
                                   std::string("/proc/tavrel-test.lir")}) {
        const auto error = saveFile(*library, bad, names);
        ASSERT_TRUE(error.has_value()) << bad;
        EXPECT_EQ(error->path, bad);
    }
    expectOldFileIntact("bad targets");
}

TEST_F(AtomicFileTest, replacingKeepsTheFilesPermissionsAndWritesThroughALink)
{
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const std::string link = dir.file("link.lir");
    fs::create_symlink(target, link);

    NameList names;
    names[0] = "A";
    ASSERT_FALSE(saveFile(*library, link, names));
    EXPECT_TRUE(fs::is_symlink(link));
    const auto bytes = readAll(target);
    ASSERT_EQ(bytes.size(), kLibraryFileSize);
    EXPECT_EQ(bytes[0], 0xC3);
    EXPECT_EQ(bytes[kNameOffset], 'A');
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(library->path, link);
}

} // namespace
} // namespace tavrel
