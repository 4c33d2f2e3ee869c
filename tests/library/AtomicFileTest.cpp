// Saving must never lose the file it replaces: every way the write can fail leaves the old
// file byte for byte, leaves no temporary file behind, and reports the error.
#include "library/AtomicFile.h"

#include "TempDir.h"
#include "library/CodeLibrary.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <thread>

namespace tavrel {
namespace {

namespace fs = std::filesystem;
using test::readAll;
using test::TempDir;
using test::writeAll;

// Fails one chosen call with a chosen errno; every other call goes to the system. With
// `nameless` false it acts as a file system that cannot make files without a name.
class FaultyFileSystem : public FileSystem {
public:
    enum class Point { None, CreateTemp, Write, Sync, Link, Close, Rename };
    explicit FaultyFileSystem(Point point, int writeNumber = 0, bool nameless = true)
        : point_(point)
        , writeNumber_(writeNumber)
        , nameless_(nameless)
    {
    }

    int openAnonymous(const std::string& folder, mode_t mode) override
    {
        if (!nameless_) {
            errno = EOPNOTSUPP;
            return -1;
        }
        return fail(Point::CreateTemp, EACCES) ? -1 : FileSystem::openAnonymous(folder, mode);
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
    int linkAnonymous(int fd, const std::string& path) override
    {
        return fail(Point::Link, ENOSPC) ? -1 : FileSystem::linkAnonymous(fd, path);
    }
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
    bool nameless_;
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
    for (const bool nameless : {true, false}) {
        std::vector<std::pair<std::string, FaultyFileSystem>> faults;
        for (const auto& [what, point] : std::vector<std::pair<std::string, Point>>{
                 {"create", Point::CreateTemp},
                 {"sync", Point::Sync},
                 {"close", Point::Close},
                 {"rename", Point::Rename},
             })
            faults.emplace_back(what, FaultyFileSystem(point, 0, nameless));
        if (nameless)
            faults.emplace_back("link", FaultyFileSystem(Point::Link));
        for (int record = 0; record < static_cast<int>(kRecordCount); record += 97)
            faults.emplace_back("write of record " + std::to_string(record),
                                FaultyFileSystem(Point::Write, record, nameless));

        for (auto& [what, faulty] : faults) {
            const std::string label = what + (nameless ? "" : " (named temporary file)");
            const auto error =
                writeFileAtomically(target, fileBytes(*library), kRecordSize, faulty);
            ASSERT_TRUE(error.has_value()) << label;
            EXPECT_EQ(error->path, target);
            EXPECT_FALSE(error->reason.empty());
            expectOldFileIntact(label);
        }
        FaultyFileSystem working(Point::None, 0, nameless);
        EXPECT_FALSE(writeFileAtomically(target, fileBytes(*library), kRecordSize, working));
        EXPECT_EQ(readAll(target), std::vector<std::uint8_t>(kLibraryFileSize, 0xC3));
        writeAll(target, oldBytes);
    }
}

// A write that takes fewer bytes than it was given is followed up from where it stopped; one
// that takes none (returns 0) ends the save as a failure, the old file whole.
TEST_F(AtomicFileTest, shortWritesAreFollowedUp_andAWriteOfNothingFails)
{
    class Scripted : public FileSystem {
    public:
        // Each write takes at most `most` bytes; the write numbered `zeroAt` takes none.
        Scripted(std::size_t most, int zeroAt)
            : most_(most)
            , zeroAt_(zeroAt)
        {
        }
        ssize_t write(int fd, const void* data, std::size_t size) override
        {
            if (writes++ == zeroAt_)
                return 0;
            return FileSystem::write(fd, data, std::min(size, most_));
        }
        int writes = 0;

    private:
        std::size_t most_;
        int zeroAt_;
    };
    const std::span<const std::uint8_t> file = fileBytes(*library);
    const std::vector<std::uint8_t> bytes(file.begin(), file.end());
    struct Case {
        std::size_t most;
        int zeroAt;
        bool saved;
        int writes; // the calls made
    };
    const std::vector<Case> cases = {
        {kLibraryFileSize, -1, true, 1},
        {100000, -1, true, 3},
        {4093, -1, true, static_cast<int>((kLibraryFileSize + 4092) / 4093)},
        {kLibraryFileSize, 0, false, 1},
        {100000, 2, false, 3},
    };
    for (const Case& c : cases) {
        const std::string label = std::to_string(c.most) + " " + std::to_string(c.zeroAt);
        Scripted scripted(c.most, c.zeroAt);
        const auto error = writeFileAtomically(target, bytes, kLibraryFileSize, scripted);
        EXPECT_EQ(scripted.writes, c.writes) << label;
        if (c.saved) {
            EXPECT_FALSE(error) << label;
            EXPECT_EQ(readAll(target), bytes) << label;
            writeAll(target, oldBytes);
        } else {
            ASSERT_TRUE(error) << label;
            EXPECT_EQ(error->reason, std::strerror(EIO)) << label;
            expectOldFileIntact(label);
        }
    }
}

// The rename is made durable through the seam: the folder the file was renamed in is synced
// after the rename, and a folder that cannot be synced leaves the save a success.
TEST_F(AtomicFileTest, theFolderIsSyncedAfterTheRename_throughTheSeam)
{
    class Recording : public FileSystem {
    public:
        explicit Recording(bool folderFails)
            : folderFails_(folderFails)
        {
        }
        int rename(const std::string& from, const std::string& to) override
        {
            calls.push_back("rename");
            return FileSystem::rename(from, to);
        }
        int syncFolder(const std::string& folder) override
        {
            calls.push_back("syncFolder " + folder);
            if (folderFails_) {
                errno = EIO;
                return -1;
            }
            return FileSystem::syncFolder(folder);
        }
        std::vector<std::string> calls;

    private:
        bool folderFails_;
    };
    const std::span<const std::uint8_t> file = fileBytes(*library);
    const std::vector<std::uint8_t> bytes(file.begin(), file.end());
    for (const bool existing : {true, false}) {
        for (const bool folderFails : {false, true}) {
            Recording recording(folderFails);
            const std::string path = existing ? target : dir.file("new.lir");
            ASSERT_FALSE(writeFileAtomically(path, bytes, kRecordSize, recording));
            const std::vector<std::string> expected = {"rename",
                                                       "syncFolder " + dir.path().string() + "/"};
            EXPECT_EQ(recording.calls, expected) << existing << folderFails;
            EXPECT_EQ(readAll(path), bytes);
        }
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

// Nodes a save must not replace with a regular file, and files it may not write.
TEST_F(AtomicFileTest, specialOrReadOnlyTargets_areRefusedAndLeftAlone)
{
    struct Case {
        std::string name;
        std::function<void(const std::string&)> make;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
         kNotRegularFile},
        {"device",
         [](const std::string& p) {
             // A private copy of /dev/null's node where we may make one; else /dev/null itself.
             if (::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                 fs::create_symlink("/dev/null", p);
         },
         kNotRegularFile},
        {"socket",
         [](const std::string& p) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             std::snprintf(address.sun_path, sizeof address.sun_path, "%s", p.c_str());
             ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
             ::close(fd);
         },
         kNotRegularFile},
        {"link loop",
         [this](const std::string& p) {
             fs::create_symlink(dir.file("loop-b"), p);
             fs::create_symlink(p, dir.file("loop-b"));
         },
         systemReason(ELOOP)},
        {"read-only file",
         [](const std::string& p) {
             writeAll(p, std::vector<std::uint8_t>(10, 1));
             fs::permissions(p, fs::perms::owner_read | fs::perms::group_read |
                                    fs::perms::others_read);
         },
         systemReason(EACCES)},
    };
    NameList names;
    for (const Case& c : cases) {
        const std::string node = dir.file(c.name);
        c.make(node);
        struct stat before {};
        ASSERT_EQ(::lstat(node.c_str(), &before), 0) << c.name;
        const auto error = saveFile(*library, node, names);
        ASSERT_TRUE(error.has_value()) << c.name;
        EXPECT_EQ(error->reason, c.reason) << c.name;
        struct stat after {};
        ASSERT_EQ(::lstat(node.c_str(), &after), 0) << c.name;
        EXPECT_EQ(after.st_ino, before.st_ino) << c.name << " was replaced";
        EXPECT_EQ(after.st_mode, before.st_mode) << c.name;
        EXPECT_TRUE(library->path.empty()) << c.name;
    }
    EXPECT_EQ(readAll(dir.file("read-only file")), std::vector<std::uint8_t>(10, 1));
}

TEST_F(AtomicFileTest, danglingLink_savesToTheFileItNamesAndStays)
{
    fs::create_directory(dir.path() / "sub");
    const std::string link = dir.file("link.lir");
    fs::create_symlink("sub/new.lir", link); // relative, and nothing there yet
    NameList names;
    names[1] = "B";
    ASSERT_FALSE(saveFile(*library, link, names));
    EXPECT_TRUE(fs::is_symlink(link));
    const auto bytes = readAll(dir.file("sub/new.lir"));
    ASSERT_EQ(bytes.size(), kLibraryFileSize);
    EXPECT_EQ(bytes[kRecordSize + kNameOffset], 'B');
}

// A group of the user's other than the one new files get, if the user has one.
std::optional<gid_t> anotherGroupOfOurs()
{
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
    const int count = ::getgroups(static_cast<int>(groups.size()), groups.data());
    for (int i = 0; i < count; ++i)
        if (groups[static_cast<std::size_t>(i)] != ::getegid())
            return groups[static_cast<std::size_t>(i)];
    return std::nullopt;
}

// The saved file is a new one, yet it belongs to the owner and group of the file it replaced.
// Only root may give a file to someone else; anyone may give it to another group of their own,
// so without root the group alone is checked.
TEST_F(AtomicFileTest, replacedFileKeepsItsOwnerAndGroup)
{
    uid_t owner = 65534;
    gid_t group = 65534;
    if (::geteuid() != 0) {
        const auto other = anotherGroupOfOurs();
        if (!other)
            GTEST_SKIP() << "needs root, or a second group of the user's to give the file to";
        owner = ::geteuid();
        group = *other;
    }
    ASSERT_EQ(::chown(target.c_str(), owner, group), 0);
    NameList names;
    ASSERT_FALSE(saveFile(*library, target, names));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(st.st_gid, group);
}

TEST_F(AtomicFileTest, namedTemporaryFilesLeftByKilledSaves_areRemovedOnceStale)
{
    const std::string stale = dir.file(".tavrel-save-AbCdEf");
    const std::string fresh = dir.file(".tavrel-save-GhIjKl");
    const std::string foreign = dir.file(".other-XXXXXX");
    for (const std::string& p : {stale, fresh, foreign})
        writeAll(p, {1, 2, 3});
    const auto twoMinutesAgo = fs::file_time_type::clock::now() - std::chrono::minutes(2);
    fs::last_write_time(stale, twoMinutesAgo);
    fs::last_write_time(foreign, twoMinutesAgo);

    FaultyFileSystem named(FaultyFileSystem::Point::None, 0, false);
    ASSERT_FALSE(writeFileAtomically(target, fileBytes(*library), kRecordSize, named));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(fresh)); // perhaps another save at work this very minute
    EXPECT_TRUE(fs::exists(foreign));
}

// A child saves over and over, each save a library filled with the next of the byte values
// 1 to 250, and writes that value to a pipe once the save has finished. The kill comes at a
// random moment after the first report, so it always lands among saves under way. The target
// is then whole: the last save reported, or the one after it (finished or not yet in place).
// The kills leave one file behind at most.
TEST_F(AtomicFileTest, savesKilledAtRandomMoments_leaveTheOldOrTheNewFileAndOneLeftoverAtMost)
{
    auto filled = [](std::uint8_t value) {
        return std::vector<std::uint8_t>(kLibraryFileSize, value);
    };
    std::mt19937 random(2026);
    constexpr int kKills = 200;
    for (int kill = 0; kill < kKills; ++kill) {
        int reports[2];
        ASSERT_EQ(::pipe(reports), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(reports[0]);
            auto saving = std::make_unique<CodeLibrary>();
            for (std::uint8_t value = 1;; value = static_cast<std::uint8_t>(value % 250 + 1)) {
                for (auto& record : saving->records)
                    record.fill(value);
                if (writeFileAtomically(target, fileBytes(*saving), kRecordSize))
                    _exit(1);
                if (::write(reports[1], &value, 1) != 1)
                    _exit(2);
            }
        }
        ::close(reports[1]);
        std::uint8_t lastSaved = 0;
        const bool firstSaved = ::read(reports[0], &lastSaved, 1) == 1;
        if (firstSaved)
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        std::uint8_t more[4096];
        for (ssize_t n; (n = ::read(reports[0], more, sizeof more)) > 0;)
            lastSaved = more[n - 1];
        ::close(reports[0]);
        ASSERT_TRUE(firstSaved) << "the child's first save failed, before kill " << kill;

        const auto now = readAll(target);
        const auto next = static_cast<std::uint8_t>(lastSaved % 250 + 1);
        ASSERT_TRUE(now == filled(lastSaved) || now == filled(next))
            << "kill " << kill << " after the save of " << int{lastSaved};
    }
    int others = 0;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        others += entry.path() != target;
    EXPECT_LE(others, 1);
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

// Two processes save one target over and over at the same moment. Each save stages under a
// name of its own, so none fails (a shared name made one save remove or rename the other's
// file, and report failure for bytes that had landed); the target ends whole as one of them,
// and nothing is left beside it.
TEST_F(AtomicFileTest, savesOfOneTargetAtTheSameMoment_allSucceedAndLeaveNothing)
{
    constexpr int kSaves = 300;
    std::vector<pid_t> children;
    for (const std::uint8_t value : {std::uint8_t{0x11}, std::uint8_t{0x22}}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const std::vector<std::uint8_t> bytes(kLibraryFileSize, value);
            int failures = 0;
            for (int i = 0; i < kSaves; ++i)
                failures += writeFileAtomically(target, bytes, kRecordSize).has_value();
            _exit(std::min(failures, 100));
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "saves that reported failure";
    }
    const auto now = readAll(target);
    EXPECT_TRUE(now == std::vector<std::uint8_t>(kLibraryFileSize, 0x11) ||
                now == std::vector<std::uint8_t>(kLibraryFileSize, 0x22));
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 1) << "a staged file was left behind";
}

// A save cut off between naming its finished file and the rename leaves that file; the next
// save of the target removes it once its process has ended, and never one of a process that
// is still at work.
TEST_F(AtomicFileTest, stagedFilesOfEndedSaves_areRemovedAndThoseOfLiveOnesKept)
{
    // Ends the process at the rename, or fails it and leaves the staged file where it is.
    class CutAtRename : public FileSystem {
    public:
        explicit CutAtRename(bool exit)
            : exit_(exit)
        {
        }
        int rename(const std::string& from, const std::string&) override
        {
            if (exit_)
                _exit(0);
            staged = from;
            errno = EIO;
            return -1;
        }
        int unlink(const std::string& path) override
        {
            return path == staged ? 0 : FileSystem::unlink(path);
        }
        std::string staged;

    private:
        bool exit_;
    };
    const auto leftovers = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            if (entry.path() != target)
                names.push_back(entry.path().string());
        return names;
    };

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CutAtRename ending(true);
        writeFileAtomically(target, fileBytes(*library), kRecordSize, ending);
        _exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    const auto ended = leftovers();
    ASSERT_EQ(ended.size(), 1u) << "the cut save left no staged file";

    CutAtRename failing(false);
    ASSERT_TRUE(writeFileAtomically(target, fileBytes(*library), kRecordSize, failing));
    EXPECT_FALSE(fs::exists(ended[0])) << "the ended save's file is still there";
    ASSERT_TRUE(fs::exists(failing.staged));

    ASSERT_FALSE(writeFileAtomically(target, fileBytes(*library), kRecordSize));
    EXPECT_EQ(readAll(target), std::vector<std::uint8_t>(kLibraryFileSize, 0xC3));
    EXPECT_EQ(leftovers(), std::vector<std::string>{failing.staged})
        << "a live process's staged file was removed";
}
} // namespace
} // namespace tavrel
