// Sending and learning through LIRC's file driver: a send writes exactly what LIRC's own
// irsimsend writes for the LIRC export of the same record, and learning that file gives the
// block back.
#include "BlockRuns.h"
#include "Corpus.h"
#include "LircDrivers.h"
#include "TempDir.h"
#include "devices/Learn.h"
#include "formats/Lirc.h"
#include "signal/ProntoConverter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavrel {
namespace {

using namespace std::chrono_literals;

// What irsimsend (LIRC's own) writes for every code of a remote file sent `count` times: its
// output lines as the file driver writes them.
std::string irsimsendLines(const test::TempDir& dir, const std::string& conf, unsigned count)
{
    const std::string remote = dir.file("remote.conf");
    std::ofstream(remote) << conf;
    std::remove(dir.file("simsend.out").c_str());
    const std::string countText = std::to_string(count);
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(dir.path().c_str()) != 0)
            _exit(127);
        const int quiet = ::open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execlp("irsimsend", "irsimsend", "-c", countText.c_str(), remote.c_str(),
               static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "irsimsend failed";
    return test::fileDriverLines(dir.file("simsend.out"));
}

// Whether a learn keeps the whole of a block's code: it stops after the first frame (split at
// spaces of 6 ms) that repeats an earlier one, so a code is kept whole when no frame but the
// last has as many durations as an earlier frame.
bool keptWhole(const SignalBlock& block)
{
    std::vector<std::size_t> lengths{0};
    for (const Stretch& run : blockRuns(block)) {
        if (!run.mark && run.micros >= 6000) {
            lengths.push_back(0);
            continue;
        }
        ++lengths.back();
    }
    if (lengths.back() == 0)
        lengths.pop_back();
    for (std::size_t i = 1; i + 1 < lengths.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (lengths[i] == lengths[j])
                return false;
    return true;
}

class FileDriver : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::string missing = test::missingLircDrivers(); !missing.empty())
            FAIL() << missing; // make test installs LIRC's plugins (tools/install-deps.sh)
    }
    test::TempDir dir_;
};

TEST_F(FileDriver, aSendWritesWhatLircsOwnSendOfTheExportWrites)
{
    // One transmitter for all the codes; each send's lines are what the file grew by.
    const std::string out = dir_.file("sent");
    DeviceOpening transmitter = Device::open(test::request("file", out), DeviceUse::Send);
    ASSERT_TRUE(transmitter.device) << transmitter.error.text();
    std::size_t written = 0;
    auto linesOfSend = [&](std::span<const std::uint8_t> record, unsigned copies) {
        const SendReport report = transmitter.device->send(record, copies);
        EXPECT_FALSE(report.error) << report.error->text();
        EXPECT_EQ(report.sent, report.error ? 0 : copies);
        const std::string all = test::fileDriverLines(out);
        const std::string added = all.substr(written);
        written = all.size();
        return added;
    };

    std::size_t sent = 0;
    for (const test::CorpusCode& corpus : test::readCorpus()) {
        if (corpus.kind != "learned")
            continue;
        const auto code = convertProntoCode(corpus.pronto, Destination::Record);
        if (!code || code->block[1] == 0)
            continue;
        SCOPED_TRACE(corpus.description);
        CodeLibrary library;
        std::copy(code->block.begin(), code->block.begin() + kNameOffset,
                  library.records[0].begin());
        NameList names;
        names[0] = "code";
        ExportOptions raw; // the raw codes: what a transmitter sends, duration by duration
        raw.raw = true;
        const ExportResult exported = writeLircRemote(libraryCodes(library, names), raw);
        const std::span<const std::uint8_t> record =
            std::span(library.records[0]).first(kNameOffset);
        if (blockSignal(record).empty()) {
            // No pulse: the export leaves it out, and a send says why it sends nothing.
            EXPECT_EQ(exported.notes.size(), 1u);
            const SendReport report = transmitter.device->send(record, 1);
            ASSERT_TRUE(report.error);
            EXPECT_EQ(report.error->text(), "the code: holds no pulse to send");
            continue;
        }
        // A few codes are sent three times over; the gaps between copies take real time.
        const unsigned copies = sent % 16 == 0 ? 3 : 1;
        EXPECT_EQ(linesOfSend(record, copies), irsimsendLines(dir_, exported.text, copies));
        ++sent;
    }
    EXPECT_GE(sent, 60u);
}

TEST_F(FileDriver, eachCopyIsFollowedByItsGapAndWhatNoTransmitterSendsIsLeftOut)
{
    // 9000 us mark, 4500 us space, 560 us mark and a last space of 40 ms at 38 kHz: its block
    // as the encoder writes it (LearnTest works the bytes out).
    SignalBlock block{0x78, 0xFE, 0xE5, 0x6F, 0x90, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x72};
    const std::string out = dir_.file("two");
    ASSERT_FALSE(sendCode(test::request("file", out), block, 2).error);
    // The last space: 7 x 126 + 114 = 996 units + 2 = 998 x 40 us.
    const std::string copy = "pulse 9000\nspace 4520\npulse 560\nspace 39920\n";
    EXPECT_EQ(test::fileDriverLines(out), copy + copy);

    block[5] = 0; // now it ends with the mark: 40 ms follow it
    const std::string marked = dir_.file("marked");
    ASSERT_FALSE(sendCode(test::request("file", marked), block, 1).error);
    EXPECT_EQ(test::fileDriverLines(marked), "pulse 9000\nspace 4520\npulse 560\nspace 40000\n");

    // What no transmitter sends is left out: the space before the first mark, a mark of no
    // length (2 units, the encoder's own two), and the two spaces around it then become one.
    const SignalBlock odd{0x78, 0x10, 0x90, 0x0D, 0x82, 0x0D, 0x90, 0x10};
    const std::string oddOut = dir_.file("odd");
    ASSERT_FALSE(sendCode(test::request("file", oddOut), odd, 1).error);
    EXPECT_EQ(test::fileDriverLines(oddOut), "pulse 560\nspace 1200\npulse 560\nspace 720\n");

    const SignalBlock empty{0x78, 0x10}; // a space alone: nothing to send
    const SendReport nothing = sendCode(test::request("file", dir_.file("none")), empty, 1);
    ASSERT_TRUE(nothing.error);
    EXPECT_EQ(nothing.error->text(), "the code: holds no pulse to send");
}

TEST_F(FileDriver, learningWhatWasSentGivesTheBlockBack)
{
    std::size_t learned = 0;
    for (const test::CorpusCode& corpus : test::readCorpus()) {
        if (corpus.kind != "learned")
            continue;
        const auto code = convertProntoCode(corpus.pronto);
        // Codes whose every run is there to send: starting with a mark, no run of no length,
        // ending with a space.
        if (!code || code->cut() || !keptWhole(code->block))
            continue;
        const Durations sent = blockSignal(code->block).intro; // the gap last
        if (sent.empty() || sent.back() == 0 || blockRuns(code->block).size() != sent.size())
            continue;
        SCOPED_TRACE(corpus.description);
        const std::string file = dir_.file("code.txt");
        std::remove(file.c_str());
        ASSERT_FALSE(sendCode(test::request("file", file), code->block, 1).error);

        // The silence that ends a code lies beyond its longest space.
        std::uint32_t longest = 0;
        for (std::size_t i = 1; i < sent.size(); i += 2)
            longest = std::max(longest, sent[i]);
        LearnSettings settings;
        settings.silence = std::max<std::chrono::milliseconds>(
            100ms, std::chrono::milliseconds(longest / 1000 + 1));
        settings.carrierHz = carrierHzOfByte(code->block[0]);
        const LearnResult result = learnCode(
            test::request("file", dir_.file("unused"), {"set-infile:" + file}), settings, {});
        ASSERT_TRUE(result.code) << result.error.text();
        // The file holds one copy: all of it is learned, and the block is the one sent.
        EXPECT_EQ(result.code->block().block, code->block);
        ++learned;
    }
    EXPECT_GE(learned, 40u);
}

TEST_F(FileDriver, itsFilesAreCheckedBeforeTheDriverStarts)
{
    const std::string missingFolder = dir_.file("no/such/folder/out");
    const DeviceOpening output =
        Device::open(test::request("file", missingFolder), DeviceUse::Send);
    ASSERT_FALSE(output.device);
    EXPECT_EQ(output.error.kind, DeviceFailure::DeviceMissing);
    EXPECT_EQ(output.error.text(),
              missingFolder + ": cannot be written: No such file or directory");

    const std::string fifo = dir_.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const DeviceOpening input = Device::open(
        test::request("file", dir_.file("out"), {"set-infile:" + fifo}), DeviceUse::Receive);
    ASSERT_FALSE(input.device);
    EXPECT_EQ(input.error.text(), fifo + ": the file driver reads a regular file");

    // No input file: the driver's input ends before anything came.
    const LearnResult nothing = learnCode(test::request("file", dir_.file("out")), {}, {});
    ASSERT_FALSE(nothing.code);
    EXPECT_EQ(nothing.error.kind, DeviceFailure::NothingReceived);
    EXPECT_EQ(nothing.error.reason, "the driver's input ended before a pulse came");
}

} // namespace
} // namespace tavrel
