// tavrel-cli's drivers, learn and send as a user runs them, through LIRC's udp and file
// drivers: what they print, what they store, and an exit status of 1 with a message for every
// failure, in time.
#include "LircDrivers.h"
#include "TempDir.h"
#include "TestCodes.h"
#include "library/CodeLibrary.h"
#include "protocols/Decode.h"
#include "signal/ProntoConverter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

namespace tavrel {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
    Clock::duration took{};
};

class DeviceCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::string missing = test::missingLircDrivers(); !missing.empty())
            FAIL() << missing; // make test installs LIRC's plugins (tools/install-deps.sh)
    }

    // Starts tavrel-cli in the test's folder without waiting for it.
    pid_t start(std::vector<std::string> args)
    {
        started_ = Clock::now();
        const std::string out = dir.file("run.stdout");
        const std::string err = dir.file("run.stderr");
        const pid_t child = fork();
        if (child == 0) {
            if (chdir(dir.path().c_str()) != 0)
                _exit(126);
            dup2(::open("/dev/null", O_RDONLY), STDIN_FILENO);
            dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
            dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
            std::vector<char*> argv = {const_cast<char*>(TAVREL_CLI)};
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(TAVREL_CLI, argv.data());
            _exit(127);
        }
        return child;
    }

    // Waits for it, 20 s at most: a run that hangs is killed and fails the test.
    Outcome finish(pid_t child)
    {
        int status = 0;
        const auto deadline = Clock::now() + 20s;
        while (waitpid(child, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                ::kill(child, SIGKILL);
                waitpid(child, &status, 0);
                ADD_FAILURE() << "killed after 20 s";
                break;
            }
            std::this_thread::sleep_for(2ms);
        }
        Outcome outcome;
        outcome.took = Clock::now() - started_;
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        outcome.out = slurp(dir.file("run.stdout"));
        outcome.err = slurp(dir.file("run.stderr"));
        return outcome;
    }

    Outcome run(std::vector<std::string> args) { return finish(start(std::move(args))); }

    // Runs a learn on the udp driver and, once it listens, sends it `durations` as a receiver
    // on UDP would.
    Outcome learnOverUdp(std::vector<std::string> args, const std::vector<std::uint32_t>& durations)
    {
        const int port = test::freeUdpPort();
        args.insert(args.begin(), {"learn", "--driver", "udp", "--device", std::to_string(port),
                                   "--driver-option", "clocktick:1", "--timeout", "10"});
        const pid_t child = start(args);
        EXPECT_TRUE(waitForListener(port)) << "the learn never listened on its port";
        test::sendUdp(port, durations);
        return finish(child);
    }

    // True once a socket is bound to the UDP port (the learn's driver), as the kernel lists
    // them; false after 10 s. Looking never takes the port from the learn.
    static bool waitForListener(int port)
    {
        char hexPort[8];
        std::snprintf(hexPort, sizeof hexPort, ":%04X ", static_cast<unsigned>(port));
        const auto deadline = Clock::now() + 10s;
        while (Clock::now() < deadline) {
            for (const char* table : {"/proc/net/udp", "/proc/net/udp6"}) {
                std::ifstream in(table);
                std::string line;
                std::getline(in, line); // the heading
                while (std::getline(in, line)) {
                    std::istringstream fields(line);
                    std::string slot;
                    std::string local;
                    fields >> slot >> local;
                    if ((local + " ").ends_with(hexPort))
                        return true;
                }
            }
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

    static std::string slurp(const std::string& path)
    {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    test::TempDir dir;
    Clock::time_point started_;
};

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

TEST_F(DeviceCommands, driversListsWhatEachCanDo)
{
    const Outcome listed = run({"drivers"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out.rfind("LIRC drivers in ", 0), 0u);
    // Name, what it can do, the device it opens when given none, in columns.
    std::istringstream lines(listed.out);
    std::string line;
    std::map<std::string, std::string> can;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string name;
        words >> name;
        can[name] = line;
    }
    EXPECT_NE(can["udp"].find(" receive "), std::string::npos) << can["udp"];
    EXPECT_EQ(can["udp"].find("send"), std::string::npos) << can["udp"];
    EXPECT_NE(can["file"].find(" receive, send "), std::string::npos) << can["file"];
    EXPECT_NE(can["default"].find("receive, send (as its device allows)  /dev/lirc0"),
              std::string::npos)
        << can["default"];
    EXPECT_EQ(can.count("devinput"), 0u);

    const Outcome nowhere = run({"drivers", "--plugins", dir.file("none")});
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_EQ(nowhere.err, "tavrel-cli: drivers: LIRC's drivers: no folder of LIRC drivers at " +
                               dir.file("none") +
                               " (from --plugins): install LIRC's drivers (Debian's package "
                               "lirc) or name their folder with --plugins\n");
}

TEST_F(DeviceCommands, learnPrintsTheCodeAsAProntoLearnedCode)
{
    const Outcome learned = learnOverUdp({}, test::jittered(durationsOf(test::kNecCode), 20, 3));
    ASSERT_EQ(learned.status, 0) << learned.err;
    // One line, a learned code at the chosen carrier (38 kHz: carrier word 006D).
    ASSERT_EQ(learned.out.rfind("0000 006D ", 0), 0u) << learned.out;
    EXPECT_EQ(learned.out.find('\n'), learned.out.size() - 1);
    const auto block = convertPronto(learned.out);
    ASSERT_TRUE(block);
    EXPECT_EQ(decodeText(*block), "NEC1  D=4  F=2");
    EXPECT_EQ(learned.err, "tavrel-cli: learn: learned: the receiver measures no carrier: 38000 "
                           "Hz as chosen\n"
                           "tavrel-cli: learn: learned: 72 durations, 38000 Hz: NEC1  D=4  F=2\n");

    // Another carrier where the receiver measures none, and another format.
    const Outcome asLirc = learnOverUdp({"--carrier", "36000", "--to", "lirc", "--name", "Power"},
                                        durationsOf(test::kNecCode));
    ASSERT_EQ(asLirc.status, 0) << asLirc.err;
    EXPECT_NE(asLirc.out.find("begin remote"), std::string::npos) << asLirc.out;
    // An NEC code is written as a protocol remote: its carrier, and the code by its name.
    EXPECT_NE(asLirc.out.find("frequency   36000\n"), std::string::npos) << asLirc.out;
    EXPECT_NE(asLirc.out.find(" Power "), std::string::npos) << asLirc.out;
}

TEST_F(DeviceCommands, learnStoresTheCodeInALibraryMadeWhereThereIsNone)
{
    const Outcome stored =
        learnOverUdp({"codes.lir", "--at", "5", "--name", "Power"}, durationsOf(test::kNecCode));
    ASSERT_EQ(stored.status, 0) << stored.err;
    EXPECT_EQ(stored.out, "Stored the code in row 5 of codes.lir.\n");
    CodeLibrary library;
    ASSERT_FALSE(loadFile(library, dir.file("codes.lir"), FileSize::Exact));
    EXPECT_EQ(recordName(library, 5), "Power");
    EXPECT_EQ(decodeText(std::span(library.records[5]).first(kNameOffset)), "NEC1  D=4  F=2");
    // The rows around it are untouched; a second learn into the library keeps the first code.
    EXPECT_TRUE(std::all_of(library.records[4].begin(), library.records[4].end(),
                            [](std::uint8_t b) { return b == 0; }));
    const Outcome second =
        learnOverUdp({"codes.lir", "--at", "6", "--name", "Mute"}, durationsOf(test::kNecCode));
    ASSERT_EQ(second.status, 0) << second.err;
    ASSERT_FALSE(loadFile(library, dir.file("codes.lir"), FileSize::Exact));
    EXPECT_EQ(recordName(library, 5), "Power");
    EXPECT_EQ(recordName(library, 6), "Mute");
}

TEST_F(DeviceCommands, learnFromTheFileDriverReadsItsInputFile)
{
    std::ofstream(dir.file("in.txt")) << "space 2000000\npulse 9000\nspace 4500\npulse 560\n"
                                         "space 560\npulse 560\nspace 40000\n";
    const Outcome learned = run({"learn", "--driver", "file", "--device", dir.file("out.txt"),
                                 "--driver-option", "set-infile:" + dir.file("in.txt")});
    ASSERT_EQ(learned.status, 0) << learned.err;
    // 38 kHz: a period of 26.2958 us; the idle space before the press is left out.
    EXPECT_EQ(learned.out, "0000 006D 0003 0000 0156 00AB 0015 0015 0015 05F1\n");
}

TEST_F(DeviceCommands, sendWritesTheCodeThroughTheTransmitter)
{
    const std::string out = dir.file("sent.txt");
    const Outcome pronto = run({"send", "--pronto", test::kExampleCode, "--driver", "file",
                                "--device", out, "--repeat", "2"});
    ASSERT_EQ(pronto.status, 0) << pronto.err;
    EXPECT_EQ(pronto.out, "Sent the code 2 times.\n");
    // A Pronto code is sent as its words give it, with no block between: 0060 0020 0010 0100
    // periods of the Pronto clock's 0x6D ticks (109 x 0.241246 us), to the nearest us.
    const std::string words = "pulse 2524\nspace 841\npulse 421\nspace 6732\n";
    EXPECT_EQ(test::fileDriverLines(out), words + words);
    // A row is sent as its block stands for it: 78 C1 13 8D 7E 27, marks of 65 - 2 and 13 - 2
    // units, spaces of 19 + 2 and 126 + 39 + 2 units.
    const std::string copy = "pulse 2520\nspace 840\npulse 440\nspace 6680\n";

    // A library's row: the library learned above holds it at row 3.
    ASSERT_EQ(learnOverUdp({"codes.lir", "--at", "3", "--name", "Example"},
                           durationsOf(test::kExampleCode))
                  .status,
              0);
    const std::string fromRow = dir.file("row.txt");
    const Outcome row = run({"send", "codes.lir", "3", "--driver", "file", "--device", fromRow});
    ASSERT_EQ(row.status, 0) << row.err;
    EXPECT_EQ(row.out, "Sent row 3 of codes.lir once.\n");
    EXPECT_EQ(test::fileDriverLines(fromRow), copy);
}

TEST_F(DeviceCommands, everyFailureExitsWithItsReason)
{
    std::ofstream(dir.file("notes.txt")) << "not a library\n";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err; // a part of standard error
    };
    const std::vector<Case> cases = {
        {{"learn", "--device", "/dev/lirc-none"},
         1,
         "tavrel-cli: learn: /dev/lirc-none: no such device: no receiver or transmitter is there"},
        {{"learn", "--driver", "nosuch"},
         1,
         "tavrel-cli: learn: driver nosuch: not among LIRC's drivers in "},
        {{"learn", "--driver", "devinput"}, 1, "driver devinput: cannot receive raw durations"},
        {{"learn", "--driver", "udp", "--device", "notaport"},
         1,
         "tavrel-cli: learn: driver udp on notaport: could not start: invalid port: notaport\n"},
        {{"learn", "--driver", "udp", "--driver-option", "clocktick:0"},
         1,
         "tavrel-cli: learn: option clocktick:0: its value is out of range"},
        {{"learn", "--plugins", dir.file("none")}, 1, "no folder of LIRC drivers at "},
        {{"learn", "notes.txt", "--at", "1", "--name", "x", "--timeout", "60"},
         1,
         "tavrel-cli: learn: notes.txt: 14 bytes, not a library"},
        {{"send", "--pronto", test::kExampleCode, "--driver", "udp"},
         1,
         "tavrel-cli: send: driver udp: cannot send\n"},
        {{"send", "--pronto", "zz", "--driver", "file", "--device", dir.file("o")},
         1,
         "tavrel-cli: send: --pronto: Invalid Pronto Format!\n"},
        {{"send", "--pronto", "0000 006D 0001 0000 0000 0010", "--driver", "file", "--device",
          dir.file("o")},
         1,
         "tavrel-cli: send: the code: holds no pulse to send\n"},
        {{"send", "missing.lir", "0", "--driver", "file"},
         1,
         "missing.lir: No such file or directory"},
        // Mistakes in the words: exit status 2 and the usage.
        {{"learn", "codes.lir"},
         2,
         "codes.lir: a code stored in a library needs --at ROW and --name NAME"},
        {{"learn", "--at", "3"}, 2, "--at: names the row of a library, and none is given"},
        {{"learn", "--name", "x"},
         2,
         "--name: names the code in a library or in --to FORMAT's text"},
        {{"learn", "codes.lir", "--at", "1", "--name", "x", "--to", "pronto"},
         2,
         "--to: prints the code"},
        {{"learn", "--to", "csv"}, 2, "--to csv: unknown format \"csv\""},
        {{"learn", "no/such/folder/l.lir", "--at", "1", "--name", "x", "--timeout", "60"},
         1,
         "tavrel-cli: learn: no/such/folder/: cannot be saved into: No such file or directory\n"},
        {{"learn", "--timeout", "soon"}, 2, "--timeout soon: not a number of seconds"},
        {{"learn", "--timeout", "0"}, 2, "--timeout 0: not a number of seconds"},
        {{"learn", "--carrier", "5"},
         2,
         "--carrier 5: not a carrier in hertz from 18000 to 500000"},
        {{"learn", "a.lir", "b.lir"}, 2, "takes at most one library file"},
        {{"send"}, 2, "takes a library file and a row, or --pronto TEXT"},
        {{"send", "codes.lir", "1", "--pronto", "0000"}, 2, "no library row with --pronto TEXT"},
        {{"send", "--pronto", test::kExampleCode, "--repeat", "0"},
         2,
         "--repeat 0: not a number of copies from 1 to 50"},
        {{"send", "--pronto", test::kExampleCode, "--repeat", "51"},
         2,
         "--repeat 51: not a number of copies from 1 to 50"},
        {{"learn", "--overwrite"}, 2, "--overwrite: chooses a library row, and none is given"},
        {{"learn", "--to", "pronto", "--fill-empty"},
         2,
         "--fill-empty: chooses a library row, and none is given"},
        {{"learn", "codes.lir", "--at", "1", "--name", "x", "--overwrite", "--fill-empty"},
         2,
         "--fill-empty: not with --overwrite: choose one"},
        {{"drivers", "extra"}, 2, "takes no argument"},
    };
    for (const Case& c : cases) {
        std::string command;
        for (const std::string& a : c.args)
            command += a + " ";
        const Outcome outcome = run(c.args);
        EXPECT_EQ(outcome.status, c.status) << command << "\n" << outcome.err;
        EXPECT_NE(outcome.err.find(c.err), std::string::npos) << command << "\n" << outcome.err;
        EXPECT_LT(outcome.took, 5s) << command; // a failure never waits for a press
    }
}

TEST_F(DeviceCommands, aLearnWithoutAPressEndsWithinItsTimeoutAndASecond)
{
    const Outcome nothing = run({"learn", "--driver", "udp", "--device",
                                 std::to_string(test::freeUdpPort()), "--timeout", "0.5"});
    EXPECT_EQ(nothing.status, 1);
    EXPECT_NE(nothing.err.find(": nothing received in 0.5 s: point the remote at the receiver "
                               "and press a key\n"),
              std::string::npos)
        << nothing.err;
    EXPECT_GE(nothing.took, 500ms);
    EXPECT_LT(nothing.took, 1500ms);
}

// A row that holds a code or a name is never replaced without being told: the learn refuses
// before it waits, naming the row; --overwrite replaces it, --fill-empty takes the first empty
// row below it. Nothing is written on a refusal.
TEST_F(DeviceCommands, aLearnIntoAnOccupiedRow_refusesBeforeTheWaitUnlessTold)
{
    ASSERT_EQ(
        learnOverUdp({"codes.lir", "--at", "5", "--name", "Power"}, durationsOf(test::kExampleCode))
            .status,
        0);
    const std::string before = slurp(dir.file("codes.lir"));
    const std::string port = std::to_string(test::freeUdpPort());
    const Outcome refused = run({"learn", "codes.lir", "--at", "5", "--name", "Mute", "--driver",
                                 "udp", "--device", port, "--timeout", "60"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "tavrel-cli: learn: codes.lir: row 5 already holds a code or a name: "
                           "--overwrite replaces it, --fill-empty passes over it\n");
    EXPECT_LT(refused.took, 5s); // refused before the wait
    EXPECT_EQ(slurp(dir.file("codes.lir")), before);

    const Outcome filled = learnOverUdp(
        {"codes.lir", "--at", "5", "--name", "Mute", "--fill-empty"}, durationsOf(test::kNecCode));
    ASSERT_EQ(filled.status, 0) << filled.err;
    EXPECT_EQ(filled.out, "Stored the code in row 6 of codes.lir.\n");
    const Outcome replaced = learnOverUdp(
        {"codes.lir", "--at", "5", "--name", "Power2", "--overwrite"}, durationsOf(test::kNecCode));
    ASSERT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_EQ(replaced.out, "Stored the code in row 5 of codes.lir.\n");
    CodeLibrary library;
    ASSERT_FALSE(loadFile(library, dir.file("codes.lir"), FileSize::Exact));
    EXPECT_EQ(recordName(library, 5), "Power2");
    EXPECT_EQ(recordName(library, 6), "Mute");
}

// A library that cannot take the code is refused before the wait; one that could not take it
// after the press (the row taken meanwhile, the file made read-only) still gives the code, on
// standard output.
TEST_F(DeviceCommands, aCodeThatCouldNotBeStored_isStillPrinted)
{
    ASSERT_EQ(
        learnOverUdp({"codes.lir", "--at", "0", "--name", "First"}, durationsOf(test::kExampleCode))
            .status,
        0);
    ::chmod(dir.file("codes.lir").c_str(), 0444);
    const Outcome readOnly =
        run({"learn", "codes.lir", "--at", "1", "--name", "x", "--driver", "udp", "--device",
             std::to_string(test::freeUdpPort()), "--timeout", "60"});
    EXPECT_EQ(readOnly.status, 1);
    EXPECT_EQ(readOnly.err,
              "tavrel-cli: learn: codes.lir: cannot be saved into: Permission denied\n");
    EXPECT_LT(readOnly.took, 5s);
    ::chmod(dir.file("codes.lir").c_str(), 0644);

    struct Case {
        std::string what;
        std::string row;
        std::function<void()> duringTheWait;
        std::string err; // the line of the failure
    };
    const std::vector<Case> cases = {
        {"the row taken meanwhile", "1",
         [&] {
             std::ofstream(dir.file("list.txt")) << "Other: " << test::kExampleCode << "\n";
             ASSERT_EQ(run({"import", "codes.lir", "list.txt", "--at", "1"}).status, 0);
         },
         "tavrel-cli: learn: codes.lir: row 1 already holds a code or a name: --overwrite "
         "replaces it, --fill-empty passes over it\n"},
        {"the library made read-only meanwhile", "2",
         [&] { ::chmod(dir.file("codes.lir").c_str(), 0444); },
         "tavrel-cli: learn: codes.lir: Permission denied\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int port = test::freeUdpPort();
        const pid_t child = start({"learn", "codes.lir", "--at", c.row, "--name", "Late",
                                   "--driver", "udp", "--device", std::to_string(port),
                                   "--driver-option", "clocktick:1", "--timeout", "10"});
        ASSERT_TRUE(waitForListener(port));
        c.duringTheWait();
        const std::string before = slurp(dir.file("codes.lir"));
        test::sendUdp(port, durationsOf(test::kNecCode));
        const Outcome outcome = finish(child);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_NE(outcome.err.find(c.err), std::string::npos) << outcome.err;
        EXPECT_NE(outcome.err.find("tavrel-cli: learn: learned: not stored; standard output has "
                                   "it as a Pronto learned code\n"),
                  std::string::npos)
            << outcome.err;
        EXPECT_EQ(outcome.out.rfind("0000 006D ", 0), 0u) << outcome.out;
        EXPECT_EQ(slurp(dir.file("codes.lir")), before);
        ::chmod(dir.file("codes.lir").c_str(), 0644);
    }
}

// A driver's device is never a library: neither the one a send reads, nor the one a learn
// stores into (also before it exists), nor any other; nothing is written to any of them. A
// code with nothing to send is told before a device is opened, so no output file is made.
TEST_F(DeviceCommands, aLibraryIsNeverADriversDevice_andNothingIsOpenedForNothing)
{
    ASSERT_EQ(
        learnOverUdp({"codes.lir", "--at", "0", "--name", "First"}, durationsOf(test::kExampleCode))
            .status,
        0);
    const std::string before = slurp(dir.file("codes.lir"));
    std::ofstream(dir.file("in.txt")) << "pulse 9000\nspace 4500\npulse 560\nspace 40000\n";
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"send", "codes.lir", "0", "--driver", "file", "--device", "codes.lir"},
         "tavrel-cli: send: codes.lir: is a library (262,144 bytes), no device: a driver would "
         "write into it\n"},
        {{"send", "--pronto", test::kExampleCode, "--driver", "file", "--device",
          dir.file("codes.lir")},
         "is a library (262,144 bytes), no device"},
        {{"learn", "codes.lir", "--at", "1", "--name", "x", "--driver", "file", "--device",
          "codes.lir", "--driver-option", "set-infile:in.txt"},
         "tavrel-cli: learn: --device codes.lir: is the library itself\n"},
        {{"learn", "new.lir", "--at", "1", "--name", "x", "--driver", "file", "--device",
          dir.file("new.lir"), "--driver-option", "set-infile:in.txt"},
         "is the library new.lir itself\n"},
        {{"learn", "--driver", "file", "--device", "codes.lir", "--driver-option",
          "set-infile:in.txt"},
         "codes.lir: is a library (262,144 bytes), no device"},
        {{"send", "codes.lir", "7", "--driver", "file", "--device", "empty-row.txt"},
         "tavrel-cli: send: row 7 of codes.lir: holds no pulse to send\n"},
    };
    for (const Case& c : cases) {
        std::string command;
        for (const std::string& a : c.args)
            command += a + " ";
        const Outcome outcome = run(c.args);
        EXPECT_EQ(outcome.status, 1) << command << "\n" << outcome.err;
        EXPECT_NE(outcome.err.find(c.err), std::string::npos) << command << "\n" << outcome.err;
        EXPECT_EQ(slurp(dir.file("codes.lir")), before) << command;
        EXPECT_FALSE(std::filesystem::exists(dir.file("new.lir"))) << command;
        EXPECT_FALSE(std::filesystem::exists(dir.file("empty-row.txt"))) << command;
    }
}

// A name ending in ".so" in the folder of LIRC's drivers that is no regular file (a FIFO that
// LIRC's loader would wait on for good) is refused with its path before LIRC opens anything,
// from --plugins and from the plugindir of LIRC's options file alike.
TEST_F(DeviceCommands, aPluginThatIsNoFile_isRefusedAtOnce)
{
    const std::string plugins = dir.file("plugins");
    std::filesystem::create_directory(plugins);
    ASSERT_EQ(::mkfifo((plugins + "/x.so").c_str(), 0644), 0);
    std::ofstream(dir.file("lirc_options.conf")) << "[lircd]\nplugindir = " << plugins << "\n";
    const std::string refusal = plugins + "/x.so is no regular file (a FIFO), and LIRC would wait "
                                          "on it for good loading it as a driver";
    const std::vector<std::vector<std::string>> commands = {
        {"drivers"},
        {"send", "--pronto", test::kExampleCode, "--driver", "file", "--device", "out.txt"},
        {"learn", "--driver", "udp", "--timeout", "60"},
    };
    for (const bool fromOptionsFile : {false, true}) {
        if (fromOptionsFile)
            ::setenv("LIRC_OPTIONS_PATH", dir.file("lirc_options.conf").c_str(), 1);
        for (std::vector<std::string> args : commands) {
            if (!fromOptionsFile)
                args.insert(args.end(), {"--plugins", plugins});
            const Outcome outcome = run(args);
            EXPECT_EQ(outcome.status, 1) << args[0] << "\n" << outcome.err;
            EXPECT_NE(outcome.err.find(refusal), std::string::npos) << args[0] << outcome.err;
            EXPECT_LT(outcome.took, 5s) << args[0];
        }
    }
    ::unsetenv("LIRC_OPTIONS_PATH");
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.txt")));
}

} // namespace
} // namespace tavrel
