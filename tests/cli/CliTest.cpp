// tavrel-cli as a user runs it: its output, its messages and its exit status.
#include "cli/Cli.h"

#include "TempDir.h"
#include "cli/Commands.h"
#include "cli/LibraryStore.h"
#include "cli/Shown.h"
#include "formats/NamedCode.h"
#include "formats/Registry.h"
#include "graph/WaveformSvg.h"
#include "library/CodeLibrary.h"
#include "protocols/Render.h"
#include "signal/ProntoConverter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

namespace tavrel {
namespace {

const char* const kExample = "0000 006D 0002 0000 0060 0020 0010 0100";

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Where a run's standard input comes from and its standard output goes, when not the
// defaults: the given input text, and files the outcome reads back.
struct Streams {
    std::string inputFile;   // this file (/dev/zero) in place of the input text
    std::string appendTo;    // standard output appended to this file, as `>> FILE` does
    std::string tag = "run"; // names the files of one run among several at once

    static Streams readingFrom(std::string file)
    {
        Streams streams;
        streams.inputFile = std::move(file);
        return streams;
    }
    static Streams appendingTo(std::string file)
    {
        Streams streams;
        streams.appendTo = std::move(file);
        return streams;
    }
    static Streams tagged(std::string tag)
    {
        Streams streams;
        streams.tag = std::move(tag);
        return streams;
    }
};

class Cli : public ::testing::Test {
protected:
    Outcome run(std::vector<std::string> args, const std::string& input = "")
    {
        return runProgram(TAVREL_CLI, std::move(args), input);
    }

    // `program` found on the PATH when it has no slash.
    Outcome runProgram(const char* program, std::vector<std::string> args,
                       const std::string& input = "", const Streams& streams = {})
    {
        return finish(start(program, std::move(args), input, streams), streams);
    }

    // Starts `program` in the test's folder without waiting for it.
    pid_t start(const char* program, std::vector<std::string> args, const std::string& input,
                const Streams& streams)
    {
        const std::string in = dir.file(streams.tag + ".stdin");
        std::ofstream(in) << input;
        const std::string source = streams.inputFile.empty() ? in : streams.inputFile;
        const std::string out =
            streams.appendTo.empty() ? dir.file(streams.tag + ".stdout") : streams.appendTo;
        const int outFlags = O_WRONLY | O_CREAT | (streams.appendTo.empty() ? O_TRUNC : O_APPEND);
        const std::string err = dir.file(streams.tag + ".stderr");
        const pid_t child = fork();
        if (child == 0) {
            if (chdir(dir.path().c_str()) != 0)
                _exit(126);
            dup2(::open(source.c_str(), O_RDONLY), STDIN_FILENO);
            dup2(::open(out.c_str(), outFlags, 0644), STDOUT_FILENO);
            dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
            std::vector<char*> argv = {const_cast<char*>(program)};
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execvp(program, argv.data());
            _exit(127);
        }
        return child;
    }

    // Waits for the child, for 20 s at most: a run that hangs is killed and fails the test.
    Outcome finish(pid_t child, const Streams& streams)
    {
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(child, SIGKILL);
                waitpid(child, &status, 0);
                ADD_FAILURE() << "killed after 20 s";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        Outcome outcome;
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (streams.appendTo.empty())
            outcome.out = slurp(dir.file(streams.tag + ".stdout"));
        outcome.err = slurp(dir.file(streams.tag + ".stderr"));
        return outcome;
    }

    static std::string slurp(const std::string& path)
    {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    void writeFile(const std::string& name, const std::string& text)
    {
        std::ofstream(dir.file(name)) << text;
    }

    // Every file in the test's folder with its bytes, the runs' own streams left out: what
    // a command that fails must leave exactly as it was.
    std::map<std::string, std::string> folder() const
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            if (name.ends_with(".stdin") || name.ends_with(".stdout") || name.ends_with(".stderr"))
                continue;
            files[name] = entry.is_symlink()        ? "-> " + read_symlink(entry.path()).string()
                          : entry.is_regular_file() ? slurp(entry.path().string())
                                                    : "(not a regular file)";
        }
        return files;
    }

    test::TempDir dir;
};

TEST_F(Cli, statusAndMessages_forEachKindOfMistake)
{
    writeFile("list.txt", std::string("POWER: ") + kExample + "\n");
    ASSERT_EQ(run({"import", "codes.lir", "list.txt"}).status, 0);
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err; // a part of standard error
    };
    const std::vector<Case> cases = {
        {{}, 2, "tavrel-cli: COMMAND: none given\n"},
        {{"frobnicate"}, 2, "tavrel-cli: frobnicate: unknown command\n"},
        {{"convert", "0100 006D 0000 0000"},
         1,
         "tavrel-cli: convert: TEXT: Invalid Pronto Format!\n"},
        {{"convert", "a", "b"}, 2, "Usage: tavrel-cli convert"},
        {{"list", "missing.lir"}, 1, "tavrel-cli: list: missing.lir: No such file or directory\n"},
        {{"list"}, 2, "Usage: tavrel-cli list"},
        {{"show", "codes.lir", "1024"}, 1, "tavrel-cli: show: 1024: not a row (0 to 1023)\n"},
        {{"show", "codes.lir", "seven"}, 1, "seven: not a row"},
        {{"show", ".", "1"}, 1, "tavrel-cli: show: .: Is a directory\n"},
        {{"export", "codes.lir"}, 2, "tavrel-cli: export: --format: required\n"},
        {{"export", "codes.lir", "--format", "csv"},
         2,
         "tavrel-cli: export: --format csv: unknown format \"csv\"; export formats: pronto, "
         "lirc, flipper, broadlink, smartir, gc, mode2\n"},
        {{"export", "codes.lir", "--format"}, 2, "--format: needs a value (FORMAT)\n"},
        {{"import", "codes.lir"}, 2, "at least one file of codes"},
        {{"import", "codes.lir", "missing.txt"},
         1,
         "tavrel-cli: import: missing.txt: No such file or directory\n"},
        {{"import", "codes.lir", "list.txt", "--at", "2000"},
         1,
         "tavrel-cli: import: 2000: not a row"},
        {{"plot", "codes.lir", "0"}, 2, "tavrel-cli: plot: --output: required\n"},
        {{"plot", "--pronto", "zz", "-o", "x.svg"},
         1,
         "tavrel-cli: plot: --pronto: Invalid Pronto Format!\n"},
        {{"render", "NEC1", "D=4", "F=300"},
         1,
         "tavrel-cli: render: NEC1: F=300 out of range 0-255\n"},
        {{"render", "rc5", "D=1", "F=1", "T=2"},
         1,
         "tavrel-cli: render: rc5: T=2 out of range 0-1\n"},
        {{"render", "NEC1", "D=4", "F=99999999999"},
         1,
         "tavrel-cli: render: NEC1: F=99999999999 out of range 0-255\n"},
        {{"render", "NEC1", "D=4", "F=-1"},
         1,
         "tavrel-cli: render: NEC1: F=-1 is not a number (decimal, or hex after 0x)\n"},
        {{"render", "NEC1", "D=4", "F=0x1G"},
         1,
         "tavrel-cli: render: NEC1: F=0x1G is not a number (decimal, or hex after 0x)\n"},
        {{"render", "NEC1", "D=0x4", "F=0x100"},
         1,
         "tavrel-cli: render: NEC1: F=0x100 out of range 0-255\n"},
        {{"render", "NEC1", "D=4"}, 1, "tavrel-cli: render: NEC1: NEC1 needs F (0-255)\n"},
        {{"render", "NEC1", "D=4", "F=1", "Q=1"},
         1,
         "tavrel-cli: render: NEC1: NEC1 has no parameter Q (its parameters: D, S, F)\n"},
        {{"render", "XYZ", "D=1"},
         1,
         "tavrel-cli: render: XYZ: unknown protocol \"XYZ\"; \"tavrel-cli help render\" lists "
         "them\n"},
        {{"render", "--input", "missing.txt"},
         1,
         "tavrel-cli: render: missing.txt: No such file or directory\n"},
        {{"decode", "missing.txt"},
         1,
         "tavrel-cli: decode: missing.txt: No such file or directory\n"},
        {{"decode", "0100 0000"}, 1, "tavrel-cli: decode: TEXT: Invalid Pronto Format!\n"},
    };
    for (const Case& c : cases) {
        std::string command;
        for (const std::string& a : c.args)
            command += a + " ";
        const Outcome outcome = run(c.args);
        EXPECT_EQ(outcome.status, c.status) << command << "\n" << outcome.err;
        EXPECT_NE(outcome.err.find(c.err), std::string::npos) << command << "\n" << outcome.err;
    }
}

// The first line of standard error: the message itself, before any usage.
std::string firstLine(const std::string& text)
{
    return text.substr(0, text.find('\n') + 1);
}

TEST_F(Cli, usageErrors_nameTheOptionOrCommand)
{
    writeFile("list.txt", std::string("POWER: ") + kExample + "\n");
    ASSERT_EQ(run({"import", "codes.lir", "list.txt"}).status, 0);
    const std::string library = slurp(dir.file("codes.lir"));
    struct Case {
        std::vector<std::string> args;
        std::string message; // the whole first line of standard error
    };
    const std::vector<Case> cases = {
        {{"list", "codes.lir", "--frobnicate"}, "tavrel-cli: list: --frobnicate: unknown option"},
        {{"show", "-z", "codes.lir", "0"}, "tavrel-cli: show: -z: unknown option"},
        {{"convert", "--pronto", kExample}, "tavrel-cli: convert: --pronto: unknown option"},
        {{"--frobnicate"}, "tavrel-cli: --frobnicate: unknown option"},
        {{"import", "codes.lir", "list.txt", "--at", "3", "--at", "5"},
         "tavrel-cli: import: --at: given twice"},
        {{"export", "codes.lir", "-f", "lirc", "-o", "a", "--output", "b"},
         "tavrel-cli: export: --output: given twice"},
        {{"export", "codes.lir", "--format=lirc", "-f", "lirc"},
         "tavrel-cli: export: --format: given twice"},
        {{"import", "codes.lir", "list.txt", "--at"},
         "tavrel-cli: import: --at: needs a value (ROW)"},
        {{"plot", "codes.lir", "0", "-o"}, "tavrel-cli: plot: --output: needs a value (FILE.svg)"},
        {{"export", "codes.lir", "-o", "out.txt"}, "tavrel-cli: export: --format: required"},
        {{"frobnicate"}, "tavrel-cli: frobnicate: unknown command"},
        {{"help", "frobnicate"}, "tavrel-cli: help: frobnicate: unknown command"},
        {{}, "tavrel-cli: COMMAND: none given"},
        {{"convert", "a", "b"}, "tavrel-cli: convert: 2 arguments: takes one TEXT (quote it)"},
        {{"show", "codes.lir"}, "tavrel-cli: show: 1 argument: takes a library file and a row"},
        {{"list"}, "tavrel-cli: list: no argument: takes one library file"},
        {{"render"},
         "tavrel-cli: render: no argument: takes a protocol and its numbers (NAME=VALUE)"},
        {{"render", "NEC1", "D4", "F=8"}, "tavrel-cli: render: D4: not NAME=VALUE"},
        {{"render", "NEC1", "=4", "F=8"}, "tavrel-cli: render: =4: not NAME=VALUE"},
        {{"render", "NEC1", "D=4", "F=8", "--to", "csv", "-o", "out.txt"},
         "tavrel-cli: render: --to csv: unknown format \"csv\"; export formats: pronto, lirc, "
         "flipper, broadlink, smartir, gc, mode2"},
        {{"render", "NEC1", "D=4", "F=8", "--to", "lirc", "--format", "json", "-o", "out.txt"},
         "tavrel-cli: render: --format: not with --to (the output is FORMAT's file)"},
        {{"render", "--input", "list.txt", "NEC1", "-o", "out.txt"},
         "tavrel-cli: render: NEC1: not with --input (its lines give the codes)"},
        {{"render", "-i", "list.txt", "--format", "xml", "-o", "out.txt"},
         "tavrel-cli: render: --format xml: neither text nor json"},
        {{"decode", "list.txt", "--format", "xml"},
         "tavrel-cli: decode: --format xml: neither text nor json"},
        {{"decode", "list.txt", "--from", "csv"},
         "tavrel-cli: decode: --from csv: unknown format \"csv\"; import formats: pronto, lirc, "
         "flipper, broadlink, smartir, gc, mode2, irdb"},
        {{"decode", "-", "list.txt", "-"}, "tavrel-cli: decode: -: standard input given twice"},
        {{"decode", "--from", "lirc", kExample}, "tavrel-cli: decode: --from: only with a FILE"},
        {{"decode", "codes.lir", "0", "--from", "lirc"},
         "tavrel-cli: decode: --from: only with a FILE"},
    };
    for (const Case& c : cases) {
        std::string command;
        for (const std::string& a : c.args)
            command += a + " ";
        const Outcome outcome = run(c.args);
        EXPECT_EQ(outcome.status, 2) << command << "\n" << outcome.err;
        EXPECT_EQ(firstLine(outcome.err), c.message + "\n") << command;
        // The usage follows the message: the command's own, or the list of commands.
        EXPECT_EQ(outcome.err.substr(c.message.size() + 1).rfind("Usage: tavrel-cli ", 0), 0u)
            << command << "\n"
            << outcome.err;
        EXPECT_TRUE(outcome.out.empty()) << command;
        EXPECT_FALSE(std::ifstream(dir.file("out.txt")).good()) << command;
    }
    EXPECT_EQ(slurp(dir.file("codes.lir")), library);
}

TEST_F(Cli, doubleDashEndsOptions_andALoneDashIsStandardInput)
{
    writeFile("list.txt", std::string("POWER: ") + kExample + "\n");
    // Options stand anywhere, also before the arguments and as --name=VALUE.
    ASSERT_EQ(run({"import", "--at", "7", "codes.lir", "list.txt"}).status, 0);
    EXPECT_NE(run({"list", "codes.lir"}).out.find("   7  POWER"), std::string::npos);
    EXPECT_NE(run({"export", "--format=lirc", "codes.lir"}).out.find("name POWER"),
              std::string::npos);

    const Outcome ended = run({"list", "--", "--frobnicate"});
    EXPECT_EQ(ended.status, 1);
    EXPECT_EQ(ended.err, "tavrel-cli: list: --frobnicate: No such file or directory\n");

    const std::string block = run({"convert", kExample}).out;
    ASSERT_FALSE(block.empty());
    EXPECT_EQ(run({"convert", "-"}, kExample).out, block);
    EXPECT_EQ(run({"convert", "--", "-"}, kExample).out, block);
    EXPECT_EQ(run({"decode", "-"}, kExample).out, "no known protocol\n");
    const Outcome empty = run({"decode", "-"}, "");
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.err, "tavrel-cli: decode: standard input: Invalid Pronto Format!\n");
}

TEST_F(Cli, versionIsTheProjects)
{
    for (const std::string option : {"--version", "-V"}) {
        const Outcome outcome = run({option});
        EXPECT_EQ(outcome.status, 0) << option;
        EXPECT_EQ(outcome.out, "tavrel-cli " TAVREL_VERSION "\n") << option;
        EXPECT_TRUE(outcome.err.empty()) << option;
    }
}

TEST_F(Cli, theUsageListsEveryCommandInTheTable)
{
    const Outcome help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.err.empty());
    for (const cli::Command* command : cli::commands()) {
        const std::string line = std::string(command->name) + " ";
        const auto at = help.out.find("\n  " + line);
        ASSERT_NE(at, std::string::npos) << command->name << "\n" << help.out;
        const std::string rest = help.out.substr(at + 3, help.out.find('\n', at + 1) - at - 3);
        EXPECT_TRUE(rest.ends_with(" " + std::string(command->summary))) << rest;
    }
    // One line as a user reads it, the columns lined up.
    EXPECT_NE(help.out.find("\n  import     files of codes into a library\n"), std::string::npos)
        << help.out;
    EXPECT_EQ(help.out.rfind("Usage: tavrel-cli COMMAND [ARGS...]\n", 0), 0u);

    EXPECT_EQ(run({"-h"}).out, help.out);
    EXPECT_EQ(run({"help"}).out, help.out);
    const Outcome bare = run({});
    EXPECT_EQ(bare.status, 2);
    EXPECT_EQ(bare.err, "tavrel-cli: COMMAND: none given\n" + help.out);
}

TEST_F(Cli, everyCommandsHelp_showsItsFormsAndOptionsFromTheTable)
{
    for (const cli::Command* command : cli::commands()) {
        const std::string name(command->name);
        const Outcome outcome = run({name, "--help"});
        EXPECT_EQ(outcome.status, 0) << name;
        EXPECT_TRUE(outcome.err.empty()) << name;
        std::string usage;
        for (const std::string_view form : command->forms)
            usage += (usage.empty() ? "Usage: " : "       ") + ("tavrel-cli " + name + " ") +
                     std::string(form) + "\n";
        EXPECT_EQ(outcome.out.rfind(usage, 0), 0u) << outcome.out;
        EXPECT_NE(outcome.out.find(std::string(command->description)), std::string::npos);
        for (const cli::Option& option : command->options)
            EXPECT_NE(outcome.out.find(std::string(option.longName) + " " +
                                       std::string(option.valueName) + " "),
                      std::string::npos)
                << name << " " << option.longName << "\n"
                << outcome.out;
        EXPECT_EQ(run({"help", name}).out, outcome.out) << name;
        EXPECT_EQ(run({name, "-h"}).out, outcome.out) << name;
    }
    const std::string exportHelp = run({"export", "--help"}).out;
    EXPECT_EQ(
        exportHelp.rfind(
            "Usage: tavrel-cli export LIB.lir --format FORMAT [--remote NAME] [--raw] [-o FILE]\n",
            0),
        0u);
    EXPECT_NE(exportHelp.find("\n  -f, --format FORMAT  the form the codes are written in: pronto, "
                              "lirc, flipper, broadlink, smartir, gc or mode2 (required)\n"),
              std::string::npos)
        << exportHelp;
    EXPECT_NE(exportHelp.find("\n  -h, --help           show this help\n"), std::string::npos)
        << exportHelp;
}

TEST_F(Cli, theManPageListsEveryCommandInTheTable)
{
    // The page as the build makes it: the template, filled by the same script.
    const std::string source = std::string(TAVREL_TEST_DATA) + "/../../packaging/";
    const std::string cli = TAVREL_CLI, version = TAVREL_VERSION;
    const Outcome made =
        runProgram("cmake", {"-DCLI=" + cli, "-DTEMPLATE=" + source + "tavrel-cli.1.in",
                             "-DVERSION=" + version, "-DOUTPUT=" + dir.file("tavrel-cli.1"), "-P",
                             source + "tavrel-cli-man.cmake"});
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string page = slurp(dir.file("tavrel-cli.1"));
    const auto commands = page.find("\n.SH COMMANDS\n");
    ASSERT_NE(commands, std::string::npos) << page;
    const std::string section = page.substr(commands, page.find("\n.SH ", commands + 1) - commands);
    for (const cli::Command* command : cli::commands()) {
        const std::string name(command->name);
        std::size_t forms = 0;
        for (std::size_t at = section.find("\n\\fB" + name + "\\fR "); at != std::string::npos;
             at = section.find("\n\\fB" + name + "\\fR ", at + 1))
            ++forms;
        EXPECT_EQ(forms, command->forms.size()) << name << "\n" << section;
        for (const cli::Option& option : command->options) {
            std::string roffName;
            for (const char c : option.longName)
                roffName += c == '-' ? "\\-" : std::string(1, c);
            // An option's value in italics after it; a flag has none.
            const std::string value = option.valueName.empty() ? "\n" : " \\fI";
            EXPECT_NE(section.find("\\fB" + roffName + "\\fR" + value), std::string::npos)
                << name << " " << option.longName;
        }
    }
    EXPECT_NE(section.find("\n.TP\n\\fBimport\\fR \\fILIB.lir\\fR \\fIFILE\\fR\\&... "
                           "[\\fB\\-\\-at\\fR \\fIROW\\fR] [\\fB\\-\\-from\\fR \\fIFORMAT\\fR] "
                           "[\\fB\\-\\-overwrite\\fR | \\fB\\-\\-fill\\-empty\\fR]\n"),
              std::string::npos)
        << section;
    EXPECT_NE(page.find("\"Tavrel " TAVREL_VERSION "\""), std::string::npos);
    EXPECT_EQ(page.find('@'), std::string::npos);
}

TEST_F(Cli, convertPrintsTheBlockFromAnArgumentOrStandardInput)
{
    std::string want = "78 c1 13 8d 7e 27";
    for (int i = 6; i < 16; ++i)
        want += " 00";
    want += "\n";
    for (int row = 1; row < 16; ++row)
        want += "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n";
    EXPECT_EQ(run({"convert", kExample}).out, want);
    const Outcome piped =
        run({"convert"}, std::string("0000 006D 0002 0000\n0060 0020 0010 0100\n"));
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.out, want);
}

TEST_F(Cli, importListShowExportAndPlot_workTogether)
{
    writeFile("list.txt", std::string("POWER: ") + kExample + "\nbroken: 0100 0000\n" +
                              "MUTE\t0000 0073 0000 0001 0020 0020\n");
    const Outcome imported = run({"import", "codes.lir", "list.txt", "--at", "10"});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_NE(imported.out.find("Imported 2 codes into rows 10 to 11."), std::string::npos);
    EXPECT_NE(imported.out.find("line 2: broken: not a learned Pronto code"), std::string::npos);

    const Outcome listed = run({"list", "codes.lir"});
    EXPECT_EQ(listed.status, 0);
    EXPECT_NE(listed.out.find("  10  POWER"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("  11  MUTE"), std::string::npos) << listed.out;
    EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 2);

    const Outcome shown = run({"show", "codes.lir", "10"});
    EXPECT_EQ(shown.out.substr(0, 18), "78 c1 13 8d 7e 27 ");
    EXPECT_NE(shown.out.find("50 4f 57 45 52 00"), std::string::npos); // "POWER" at byte 224

    const Outcome exported = run({"export", "codes.lir", "--format", "pronto", "-o", "out.txt"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    std::istringstream lines(slurp(dir.file("out.txt")));
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line.rfind("POWER: 0000 ", 0), 0u);
    EXPECT_EQ(convertPronto(line.substr(7)), convertPronto(kExample));

    const Outcome lirc = run({"export", "codes.lir", "--format", "lirc"});
    EXPECT_NE(lirc.out.find("begin raw_codes"), std::string::npos);
    EXPECT_NE(lirc.out.find("name POWER"), std::string::npos);
    EXPECT_NE(lirc.out.find("  name  tavrel_38082Hz\n"), std::string::npos) << lirc.out;
    const Outcome named =
        run({"export", "codes.lir", "--format", "lirc", "--remote", "living room"});
    EXPECT_NE(named.out.find("  name  living_room_38082Hz\n"), std::string::npos) << named.out;

    ASSERT_EQ(run({"plot", "codes.lir", "10", "-o", "power.svg"}).status, 0);
    const std::string svg = slurp(dir.file("power.svg"));
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("POWER  38.1 kHz"), std::string::npos);
    EXPECT_NE(svg.find(">ms</text>"), std::string::npos);
}

// The Pronto code render prints has the carrier word nearest the protocol's carrier
// (4145146 / Hz, rounded), the first frame's pairs in the once part and one repeat's in the
// repeat part; decoding it gives back the protocol and numbers.
TEST_F(Cli, renderPrintsAProntoCodeThatDecodesBack)
{
    struct Case {
        std::vector<std::string> args;
        std::string header; // the first four words
        std::string decode;
    };
    const std::vector<Case> cases = {
        // 38.4 kHz: word 108; 16,-8, 32 bits and the end pulse are 34 pairs, the ditto 2.
        {{"NEC1", "D=4", "F=8"}, "0000 006C 0022 0002", "NEC1  D=4  F=8"},
        {{"nec1", "d=4", "s=7", "f=8"}, "0000 006C 0022 0002", "NEC1  D=4  S=7  F=8"},
        {{"NEC2", "D=4", "F=8"}, "0000 006C 0022 0022", "NEC2  D=4  F=8"},
        {{"Samsung32", "D=7", "F=2"}, "0000 006C 0022 0022", "NECx2  D=7  S=7  F=2"},
        // 40 kHz: word 104; 4,-1 and 12 bits are 13 pairs, the frame repeats whole.
        {{"Sony12", "D=1", "F=21"}, "0000 0068 000D 000D", "Sony12  D=1  F=21"},
        // 36 kHz: word 115; T is 0 unless given.
        {{"RC5", "D=0", "F=12"}, "0000 0073", "RC5  D=0  F=12  T=0"},
        {{"RC6", "D=4", "F=12", "T=1"}, "0000 0073", "RC6  D=4  F=12  T=1"},
        {{"MCE", "D=4", "S=15", "F=12"}, "0000 0073", "MCE  D=4  S=15  F=12  T=0"},
        // 38 kHz: word 109; the lead-in only in the once part.
        {{"JVC", "D=3", "F=17"}, "0000 006D 0012 0011", "JVC  D=3  F=17"},
        // 37 kHz: word 112; 8,-4, 48 bits and the end pulse.
        {{"Panasonic", "D=128", "S=0", "F=61"},
         "0000 0070 0032 0032",
         "Panasonic  D=128  S=0  F=61"},
        {{"Kaseikyo", "M=170", "N=90", "D=1", "S=2", "F=3"},
         "0000 0070 0032 0032",
         "Kaseikyo  M=170  N=90  D=1  S=2  F=3"},
        {{"Denon", "D=2", "F=238"}, "0000 006D 0020 0020", "Denon  D=2  F=238"},
        // 58 kHz: word 71; 38.7 kHz: word 107.
        {{"RCA", "D=15", "F=0"}, "0000 0047 001A 001A", "RCA  D=15  F=0"},
        {{"RCA-38", "D=15", "F=0"}, "0000 006B 001A 001A", "RCA-38  D=15  F=0"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"render"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome rendered = run(args);
        EXPECT_EQ(rendered.status, 0) << c.args[0] << ": " << rendered.err;
        EXPECT_TRUE(rendered.err.empty()) << rendered.err;
        EXPECT_EQ(rendered.out.rfind(c.header, 0), 0u) << rendered.out;
        ASSERT_EQ(std::count(rendered.out.begin(), rendered.out.end(), '\n'), 1);
        EXPECT_EQ(run({"decode", rendered.out}).out, c.decode + "\n") << rendered.out;
    }
}

// --to writes a one-code library through the format's writer, the code named as given; what
// it writes reads back to the same code.
TEST_F(Cli, renderToAFormat_writesTheCodeNamedAfterIt)
{
    const Outcome pronto = run({"render", "nec1", "d=4", "f=008", "--to", "pronto"});
    EXPECT_EQ(pronto.status, 0) << pronto.err;
    EXPECT_EQ(pronto.out.rfind("NEC1 D=4 F=8: 0000 ", 0), 0u) << pronto.out;
    EXPECT_EQ(run({"decode", pronto.out.substr(14)}).out, "NEC1  D=4  F=8\n");

    const Outcome lirc =
        run({"render", "Sony20", "D=1", "S=2", "F=3", "--to", "lirc", "-o", "sony.conf"});
    EXPECT_EQ(lirc.status, 0) << lirc.err;
    EXPECT_TRUE(lirc.out.empty());
    EXPECT_NE(slurp(dir.file("sony.conf")).find("Sony20_D=1_S=2_F=3"), std::string::npos);
    ASSERT_EQ(run({"import", "codes.lir", "sony.conf"}).status, 0);
    EXPECT_EQ(run({"decode", "codes.lir", "0"}).out, "Sony20  D=1  S=2  F=3\n");
    EXPECT_NE(run({"list", "codes.lir"}).out.find("Sony20_D=1_S=2_F=3"), std::string::npos);

    // Two Panasonic frames with their gaps would not fit a library record, but a rendering to a
    // format meets no record: the code is written whole, its frame once and as its repeat.
    const Outcome panasonic =
        run({"render", "Panasonic", "D=128", "S=0", "F=61", "--to", "pronto"});
    EXPECT_EQ(panasonic.status, 0);
    EXPECT_EQ(panasonic.err, "");
    EXPECT_NE(panasonic.out.find(": 0000 0070 0032 0032 0080 0040 "), std::string::npos)
        << panasonic.out;
    EXPECT_EQ(run({"decode", panasonic.out.substr(panasonic.out.find(": ") + 2)}).out,
              "Panasonic  D=128  S=0  F=61\n");
}

// The help lists every protocol render takes, with its numbers, from the renderer's list.
TEST_F(Cli, renderHelpListsTheProtocolsAndTheirNumbers)
{
    const Outcome help = run({"help", "render"});
    EXPECT_EQ(help.status, 0);
    for (const RenderProtocol& protocol : renderProtocols())
        EXPECT_NE(help.out.find("  " + std::string(protocol.name) + " "), std::string::npos)
            << protocol.name;
    EXPECT_NE(help.out.find("  NEC1       D=0..255 [S=0..255] F=0..255\n"), std::string::npos)
        << help.out;
    EXPECT_NE(help.out.find("  RC6-6-32   D=0..255 S=0..255 F=0..65535 [T=0..1]\n"),
              std::string::npos);
    EXPECT_NE(help.out.find("--to FORMAT"), std::string::npos);
    const Outcome man = run({"--man"});
    EXPECT_NE(man.out.find("Kaseikyo   M=0..255 N=0..255 D=0..15 S=0..255 F=0..255"),
              std::string::npos);
}

// `protocols` lists the table: each protocol's names, numbers with ranges and defaults, and
// IRP; one by any of its names; an unknown name is refused.
TEST_F(Cli, protocolsListsTheTableWithNumbersAndIrp)
{
    const Outcome all = run({"protocols"});
    EXPECT_EQ(all.status, 0);
    EXPECT_EQ(all.err, "");
    for (const RenderProtocol& protocol : renderProtocols())
        EXPECT_TRUE(all.out.find("\n\n" + std::string(protocol.name)) != std::string::npos ||
                    all.out.rfind(std::string(protocol.name), 0) == 0)
            << protocol.name;
    EXPECT_EQ(all.out.rfind("NEC1 (also NEC)\n", 0), 0u) << all.out.substr(0, 80);
    const std::string nec1 =
        "NEC1 (also NEC)\n"
        "  parameters: D=0..255, S=0..255 (default 255-D), F=0..255\n"
        "  Repeats a ditto (16,-4,1) while a key is held; a frame alone is NEC1, but near 40 "
        "kHz Pioneer.\n"
        "  irp: {38.4k,564}<1,-1|1,-3>(16,-8,D:8,S:8,F:8,~F:8,1,^108m,(16,-4,1,^108m)*)"
        "[D:0..255,S:0..255=255-D,F:0..255]\n";
    EXPECT_EQ(run({"protocols", "nec"}).out, nec1);
    EXPECT_EQ(run({"protocols", "NEC1"}).out, nec1);
    EXPECT_NE(run({"protocols", "necext"}).out.find("NEC1-f16 (also NECext)\n"), std::string::npos);
    const Outcome unknown = run({"protocols", "xyz"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.out, "");
    EXPECT_EQ(unknown.err,
              "tavrel-cli: protocols: xyz: unknown protocol; tavrel-cli protocols lists them\n");
    EXPECT_EQ(run({"protocols", "a", "b"}).status, 2);
}

TEST_F(Cli, decodeSaysWhatACodeIs_fromTextOrALibrary)
{
    const std::string nec =
        "0000 006D 0022 0002 0157 00AC 0015 0016 0015 0016 0015 0041 0015 0016 0015 0016 "
        "0015 0016 0015 0016 0015 0016 0015 0041 0015 0041 0015 0016 0015 0041 0015 0041 "
        "0015 0041 0015 0041 0015 0041 0015 0016 0015 0041 0015 0016 0015 0016 0015 0016 "
        "0015 0016 0015 0016 0015 0016 0015 0041 0015 0016 0015 0041 0015 0041 0015 0041 "
        "0015 0041 0015 0041 0015 0041 0015 0689 0157 0056 0015 0E94";
    EXPECT_EQ(run({"decode", nec}).out, "NEC1  D=4  F=2\n");
    EXPECT_EQ(run({"decode"}, nec).out, "NEC1  D=4  F=2\n");
    EXPECT_EQ(run({"decode", kExample}).out, "no known protocol\n");
    EXPECT_EQ(run({"decode", "0100 0000"}).status, 1);

    writeFile("list.txt", "Power: " + nec + "\n");
    ASSERT_EQ(run({"import", "codes.lir", "list.txt"}).status, 0);
    EXPECT_EQ(run({"decode", "codes.lir", "0"}).out, "NEC1  D=4  F=2\n");
    EXPECT_NE(run({"list", "codes.lir"}).out.find("ms  NEC1  D=4  F=2\n"), std::string::npos);
}

// A real file of tests/data copied into the test's folder under its own name.
std::string copyOfData(const std::string& relative, const std::string& folder)
{
    const std::string name = relative.substr(relative.rfind('/') + 1);
    std::ifstream from(std::string(TAVREL_TEST_DATA) + "/" + relative, std::ios::binary);
    std::ofstream(folder + "/" + name, std::ios::binary) << from.rdbuf();
    return name;
}

// The lines of a text.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// decode reads every code of files in any format Tavrel reads, in one process: a line for
// each code with its name. The expected numbers are the files' own, by each format's
// published definition: a Flipper parsed entry's address and command bytes (least significant
// first), an IRDB row's device, subdevice and function.
TEST_F(Cli, decodeOfFiles_givesALineForEachCodeWithItsName)
{
    const std::string flipper = copyOfData("flipper/Universal_POWER_OFF_2.ir", dir.path());
    const std::string irdb = copyOfData("irdb/Samsung-VCR-2,2.csv", dir.path());
    // Samsung32 07/02 is NECx2 with S = D; SIRC 01/15 is Sony12; RC6 00/0C; NECext 00 7F /
    // 0A F5 is D=0 S=127 F=10 (the command's second byte its first's complement); NEC 04/08.
    const std::string flipperLines = "POWER Samsung: NECx2  D=7  S=7  F=2\n"
                                     "POWER Sony: Sony12  D=1  F=21\n"
                                     "POWER Phillips: RC6  D=0  F=12  T=0\n"
                                     "POWER Denver: NEC1  D=0  S=127  F=10\n"
                                     "POWER Lg: NEC1  D=4  F=8\n";
    const Outcome one = run({"decode", flipper});
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.out, flipperLines);
    EXPECT_TRUE(one.err.empty()) << one.err;
    // Standard input is a file of codes too, read as the file is.
    EXPECT_EQ(run({"decode"}, slurp(dir.file(flipper))).out, flipperLines);
    EXPECT_EQ(run({"decode", "-"}, slurp(dir.file(flipper))).out, flipperLines);

    // Every IRDB row: "functionname,protocol,device,subdevice,function".
    std::string irdbDecodes;
    for (const std::string& row : linesOf(slurp(dir.file(irdb)))) {
        std::vector<std::string> fields;
        std::stringstream cells(row);
        for (std::string cell; std::getline(cells, cell, ',');)
            fields.push_back(cell);
        if (fields.size() == 5 && fields[1] != "protocol")
            irdbDecodes +=
                fields[1] + "  D=" + fields[2] + "  S=" + fields[3] + "  F=" + fields[4] + "\n";
    }
    const Outcome rows = run({"decode", irdb});
    EXPECT_EQ(rows.status, 0) << rows.err;
    std::string decodes;
    for (const std::string& line : linesOf(rows.out))
        decodes += line.substr(line.rfind(": ") + 2) + "\n";
    EXPECT_EQ(decodes, irdbDecodes);
    EXPECT_EQ(linesOf(rows.out).at(4), "FORWARD 1: NECx2  D=2  S=2  F=134");

    // Several files: each line begins with its file. One that cannot be read or holds no code
    // is reported and passed over, and decode exits 1 at the end.
    writeFile("nothing.txt", "no code here\n");
    const Outcome several = run({"decode", flipper, "missing.ir", "nothing.txt", irdb});
    EXPECT_EQ(several.status, 1);
    EXPECT_EQ(several.err, "tavrel-cli: decode: missing.ir: No such file or directory\n"
                           "tavrel-cli: decode: nothing.txt: no codes found in any format "
                           "Tavrel reads\n")
        << several.err;
    const auto lines = linesOf(several.out);
    ASSERT_EQ(lines.size(), 5 + linesOf(irdbDecodes).size()) << several.out;
    EXPECT_EQ(lines.front(), flipper + ": POWER Samsung: NECx2  D=7  S=7  F=2");
    EXPECT_EQ(lines.back(), irdb + ": NEC2 D=2 S=2 F=208: NEC2  D=2  S=2  F=208");

    // --from reads a file as the format it names; a code without a name is called by its place.
    writeFile("bare.txt", std::string(kExample) + "\n" + kExample + "\n");
    EXPECT_EQ(run({"decode", "bare.txt"}).out,
              "code 1: no known protocol\ncode 2: no known protocol\n");
    const Outcome forced = run({"decode", "--from", "lirc", flipper});
    EXPECT_EQ(forced.status, 1);
    EXPECT_TRUE(forced.out.empty());

    // A Pronto code alone is decoded from the durations its words give, with the converter's
    // notes on its header, as a send takes it.
    const std::string shortHeader = "0000 006D 0001 0000 0060 0020 0010 0100";
    const Outcome noted = run({"decode", shortHeader});
    EXPECT_EQ(noted.out, "no known protocol\n");
    EXPECT_EQ(noted.err, "tavrel-cli: decode: TEXT: declares 1 + 0 pairs, holds 2: the words "
                         "after them are not read\n");
}

// A file of 10,000 codes decodes in one process, from its name and from standard input, where
// a list goes on past the 1 MiB that bounds one code.
// A code an import cut to fit a library record runs to the record's last byte, and `list`
// marks it; a code that fits is not marked. The SmartIR air conditioner's packets hold 220
// pairs, a record 111 of them.
TEST_F(Cli, listMarksACodeThatFillsItsRecord)
{
    const std::string climate =
        copyOfData("broadlink/smartir-panasonic-1020-excerpt.json", dir.path());
    writeFile("list.txt", std::string("POWER: ") + kExample + "\n");
    const Outcome imported = run({"import", "codes.lir", climate, "list.txt"});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_NE(imported.out.find("off: too long for a library record (223 bytes)"),
              std::string::npos)
        << imported.out;
    const std::vector<std::string> lines = linesOf(run({"list", "codes.lir"}).out);
    ASSERT_EQ(lines.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NE(lines[i].find("(fills its record to the last byte: it may have been cut to fit)"),
                  std::string::npos)
            << lines[i];
    EXPECT_EQ(lines[3].find("fills its record"), std::string::npos) << lines[3];
}

TEST_F(Cli, decodeOfTenThousandCodes_isOneProcess)
{
    const std::string flipper = copyOfData("flipper/Universal_POWER_OFF_2.ir", dir.path());
    const Outcome pronto = run({"convert", "--to", "pronto", flipper});
    ASSERT_EQ(pronto.status, 0) << pronto.err;
    const auto codes = linesOf(pronto.out);
    ASSERT_EQ(codes.size(), 5u);
    std::string many;
    for (int i = 0; i < 10000; ++i) {
        const std::string& code = codes[static_cast<std::size_t>(i) % codes.size()];
        many += "K" + std::to_string(i) + code.substr(code.find(':')) + "\n";
    }
    ASSERT_GT(many.size(), cli::kMaxInputBytes);
    writeFile("many.txt", many);
    const Outcome decoded = run({"decode", "many.txt"});
    EXPECT_EQ(decoded.status, 0) << decoded.err.substr(0, 500);
    const auto lines = linesOf(decoded.out);
    ASSERT_EQ(lines.size(), 10000u);
    EXPECT_EQ(lines[0], "K0: NECx2  D=7  S=7  F=2");
    EXPECT_EQ(lines[9999], "K9999: NEC1  D=4  F=8");
    EXPECT_EQ(run({"decode"}, many).out, decoded.out);
    const Outcome json = run({"decode", "--format", "json", "many.txt"});
    EXPECT_EQ(linesOf(json.out).size(), 10000u);
}

// --format json: one object a line, for scripts: the file, the code's place and name, and
// every decode with its numbers; a library's row, a TEXT, a reader's note and a source that
// gave no code each in their own shape. Names and paths of any bytes stay valid JSON.
TEST_F(Cli, decodeAsJson_givesOneObjectALine)
{
    const std::string flipper = copyOfData("flipper/Universal_POWER_OFF_2.ir", dir.path());
    const auto lines = linesOf(run({"decode", "--format", "json", flipper}).out);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "{\"file\":\"Universal_POWER_OFF_2.ir\",\"code\":1,\"name\":\"POWER "
                        "Samsung\",\"decodes\":[{\"protocol\":\"NECx2\",\"params\":{\"D\":7,"
                        "\"S\":7,\"F\":2}}]}");
    EXPECT_EQ(lines[2], "{\"file\":\"Universal_POWER_OFF_2.ir\",\"code\":3,\"name\":\"POWER "
                        "Phillips\",\"decodes\":[{\"protocol\":\"RC6\",\"params\":{\"D\":0,"
                        "\"F\":12,\"T\":0}}]}");

    writeFile("list.txt", std::string("\"Vol \"\"+\"\"\": ") + kExample +
                              "\nbroken: 0100 0000\n\x1b\xe9: " + kExample + "\n");
    ASSERT_EQ(run({"import", "codes.lir", "list.txt"}).status, 0);
    const Outcome json = run({"decode", "--format", "json", "list.txt", "gone.txt"});
    EXPECT_EQ(json.status, 1);
    EXPECT_EQ(json.out,
              "{\"file\":\"list.txt\",\"code\":1,\"name\":\"Vol \\\"+\\\"\",\"decodes\":[]}\n"
              "{\"file\":\"list.txt\",\"code\":2,\"name\":\"\\u001b\xc3\xa9\",\"decodes\":[]}\n"
              "{\"file\":\"list.txt\",\"line\":2,\"note\":\"broken: not a learned Pronto code "
              "(its first word is not 0000)\"}\n"
              "{\"file\":\"gone.txt\",\"error\":\"No such file or directory\"}\n");
    EXPECT_EQ(run({"decode", "--format", "json", "codes.lir", "0"}).out,
              "{\"file\":\"codes.lir\",\"row\":0,\"name\":\"Vol \\\"+\\\"\",\"decodes\":[]}\n");
    EXPECT_EQ(run({"decode", "--format", "json", "codes.lir", "7"}).out,
              "{\"file\":\"codes.lir\",\"row\":7,\"name\":\"\",\"decodes\":[]}\n");
    EXPECT_EQ(run({"decode", "--format", "json", "codes.lir", "1024"}).out,
              "{\"file\":\"codes.lir\",\"error\":\"not a row (0 to 1023)\"}\n");
    EXPECT_EQ(run({"decode", "--format", "json", "0100 0000"}).out,
              "{\"argument\":1,\"error\":\"Invalid Pronto Format!\"}\n");
    EXPECT_EQ(run({"decode", "--format", "json", kExample}).out,
              "{\"argument\":1,\"decodes\":[]}\n");
    EXPECT_EQ(run({"decode", "--format", "json"}, kExample).out,
              "{\"file\":\"-\",\"code\":1,\"name\":\"\",\"decodes\":[]}\n");
}

// --all names every protocol that explains a code, the one it is named by first; a capture of
// codes one after another (an Epson projector's two NEC frames, sent in turn) shows them all.
TEST_F(Cli, decodeAll_listsEveryMatchAndACaptureOfSeveralCodesShowsThem)
{
    // One NEC frame: NEC1 by prefer-over; NEC2 and NEC1-f16 read it too.
    const std::string frame =
        "0000 006D 0022 0000 0157 00AC 0015 0016 0015 0016 0015 0041 0015 0016 0015 0016 0015 "
        "0016 0015 0016 0015 0016 0015 0041 0015 0041 0015 0016 0015 0041 0015 0041 0015 0041 "
        "0015 0041 0015 0041 0015 0016 0015 0041 0015 0016 0015 0016 0015 0016 0015 0016 0015 "
        "0016 0015 0016 0015 0041 0015 0016 0015 0041 0015 0041 0015 0041 0015 0041 0015 0041 "
        "0015 0041 0015 0689";
    EXPECT_EQ(run({"decode", frame}).out, "NEC1  D=4  F=2\n");
    const Outcome all = run({"decode", "--all", frame});
    EXPECT_EQ(all.status, 0);
    EXPECT_EQ(all.out.rfind("NEC1  D=4  F=2; ", 0), 0u) << all.out;
    EXPECT_NE(all.out.find("; NEC2  D=4  F=2"), std::string::npos) << all.out;
    EXPECT_NE(all.out.find("; NEC1-f16  D=4  F=64770"), std::string::npos) << all.out;
    const Outcome json = run({"decode", "--all", "--format", "json", frame});
    EXPECT_EQ(json.out.rfind("{\"argument\":1,\"decodes\":[{\"protocol\":\"NEC1\",\"params\":"
                             "{\"D\":4,\"F\":2}},{\"protocol\":",
                             0),
              0u)
        << json.out;
    EXPECT_NE(run({"decode", "--help"}).out.find("--all"), std::string::npos);

    const std::string epson = copyOfData("flipper/Epson_EB-X49-excerpt.ir", dir.path());
    const std::string a = "NEC1  D=129  S=3  F=240";
    const std::string b = "NEC1  D=131  S=85  F=144";
    EXPECT_EQ(linesOf(run({"decode", epson}).out)[0],
              "Power: " + a + ", then " + b + ", then " + a + ", then " + b);
    const std::string aJson = "{\"protocol\":\"NEC1\",\"params\":{\"D\":129,\"S\":3,\"F\":240}}";
    const std::string bJson = "{\"protocol\":\"NEC1\",\"params\":{\"D\":131,\"S\":85,\"F\":144}}";
    EXPECT_EQ(linesOf(run({"decode", "--format", "json", epson}).out)[0],
              "{\"file\":\"Epson_EB-X49-excerpt.ir\",\"code\":1,\"name\":\"Power\",\"decodes\":[],"
              "\"parts\":[" +
                  aJson + "," + bJson + "," + aJson + "," + bJson + "]}");
}

TEST(Shown, jsonStringsHoldAnyBytesAsValidJson)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "\"plain\""},
        {"a \"quote\" and \\", "\"a \\\"quote\\\" and \\\\\""},
        {std::string("\x00\x1f\n\t", 4), "\"\\u0000\\u001f\\u000a\\u0009\""},
        {"\xc3\xa9t\xc3\xa9 \xe2\x82\xac", "\"\xc3\xa9t\xc3\xa9 \xe2\x82\xac\""},
        {"\xe9 \xc0\xaf", "\"\xef\xbf\xbd \xef\xbf\xbd\xef\xbf\xbd\""}, // no UTF-8
    };
    for (const auto& [text, want] : cases)
        EXPECT_EQ(cli::jsonString(text), want) << want;
}

// render --input: a list of codes, "[NAME:] PROTOCOL NAME=VALUE..." a line, rendered in one
// process: a Pronto list, or with --to one output of that format; a line that is no code is
// reported with its number and passed over, and render exits 1.
TEST_F(Cli, renderOfAList_givesEveryCodeInOneOutput)
{
    writeFile("codes.txt", "# my remote\n"
                           "POWER: NEC1 D=4 F=8\n"
                           "\n"
                           "Sony12 D=1 F=21\n"
                           "\"a:b\": rc5 d=0 f=12\n"
                           "bad: NEC1 D=4 F=300\n"
                           "XYZ D=1\n"
                           "odd: NEC1 D4\n");
    const std::string errors =
        "tavrel-cli: render: codes.txt: line 6: bad: F=300 out of range 0-255\n"
        "tavrel-cli: render: codes.txt: line 7: unknown protocol \"XYZ\"; \"tavrel-cli help "
        "render\" lists them\n"
        "tavrel-cli: render: codes.txt: line 8: odd: D4: not NAME=VALUE\n";
    const Outcome list = run({"render", "--input", "codes.txt", "-o", "list.txt"});
    EXPECT_EQ(list.status, 1);
    EXPECT_EQ(list.err, errors);
    const auto lines = linesOf(slurp(dir.file("list.txt")));
    ASSERT_EQ(lines.size(), 3u);
    // Each line is the code render prints alone, after its name.
    EXPECT_EQ(lines[0], "POWER: " + linesOf(run({"render", "NEC1", "D=4", "F=8"}).out).at(0));
    EXPECT_EQ(lines[1].rfind("Sony12 D=1 F=21: 0000 0068 000D 000D ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("\"a:b\": 0000 0073 ", 0), 0u) << lines[2];
    // What it prints is a Pronto list, which decodes back to the numbers and names.
    EXPECT_EQ(run({"decode", "list.txt"}).out, "POWER: NEC1  D=4  F=8\n"
                                               "Sony12 D=1 F=21: Sony12  D=1  F=21\n"
                                               "a:b: RC5  D=0  F=12  T=0\n");
    EXPECT_EQ(run({"render", "-i", "-"}, slurp(dir.file("codes.txt"))).out,
              slurp(dir.file("list.txt")));

    // --to: all of them in one file of the format, which decodes back (LIRC groups its codes
    // by carrier; a Broadlink packet names no carrier, which the writer says).
    for (const std::string format : {"flipper", "lirc", "broadlink", "gc", "mode2", "pronto"}) {
        const std::string out = "all." + format;
        const Outcome to = run({"render", "-i", "codes.txt", "--to", format, "-o", out});
        EXPECT_EQ(to.status, 1) << format;
        EXPECT_EQ(to.err.substr(0, errors.size()), errors) << format;
        const Outcome back = run({"decode", out});
        EXPECT_EQ(back.status, 0) << format << "\n" << back.err;
        std::vector<std::string> decodes;
        for (const std::string& line : linesOf(back.out))
            decodes.push_back(line.substr(line.rfind(": ") + 2));
        std::sort(decodes.begin(), decodes.end());
        EXPECT_EQ(decodes, (std::vector<std::string>{"NEC1  D=4  F=8", "RC5  D=0  F=12  T=0",
                                                     "Sony12  D=1  F=21"}))
            << format << "\n"
            << back.out;
    }

    // What decode prints of a real file is such a list: rendered again, the same codes.
    const std::string flipper = copyOfData("flipper/Universal_POWER_OFF_2.ir", dir.path());
    writeFile("decoded.txt", run({"decode", flipper}).out);
    const Outcome again = run({"render", "-i", "decoded.txt"});
    EXPECT_EQ(again.status, 0) << again.err;
    writeFile("again.txt", again.out);
    EXPECT_EQ(run({"decode", "again.txt"}).out, slurp(dir.file("decoded.txt")));

    // A name alone is no code; a quoted name loses its quotes, a doubled one stands for one.
    writeFile("odd.txt", ":\n  \t\n \"q\"\"x\" : NEC1 D=1 F=1 \r\n");
    const Outcome odd = run({"render", "-i", "odd.txt"});
    EXPECT_EQ(odd.status, 1);
    EXPECT_EQ(odd.err, "tavrel-cli: render: odd.txt: line 1: no protocol after the name\n");
    EXPECT_EQ(odd.out.rfind("q\"x: 0000 006C ", 0), 0u) << odd.out;

    // A list in which no line is a code writes nothing.
    writeFile("none.txt", "# nothing\n\nbad: NEC1 F=1\n");
    const Outcome none = run({"render", "-i", "none.txt", "--to", "lirc", "-o", "none.conf"});
    EXPECT_EQ(none.status, 1);
    EXPECT_FALSE(std::filesystem::exists(dir.file("none.conf")));
    writeFile("empty.txt", "# nothing\n");
    EXPECT_EQ(run({"render", "-i", "empty.txt"}).err,
              "tavrel-cli: render: empty.txt: no protocol lines\n");
}

// Numbers as people copy them from Flipper's files and IRDB's rows: decimal or 0x hex, the
// protocol by any of its names in any case, on the command line and in a list's lines.
TEST_F(Cli, renderTakesHexNumbersAndAnyCaseOfAProtocolsNames)
{
    const Outcome decimal = run({"render", "NEC1-f16", "D=16", "F=4660"});
    ASSERT_EQ(decimal.status, 0) << decimal.err;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"render", "necext", "D=0x10", "F=0x1234"},
          {"render", "NECEXT", "d=0X10", "f=0x1234"},
          {"render", "nec1-F16", "D=0x0010", "F=4660"}}) {
        const Outcome hex = run(args);
        EXPECT_EQ(hex.status, 0) << args[1] << "\n" << hex.err;
        EXPECT_EQ(hex.out, decimal.out) << args[1];
    }
    writeFile("hex.txt", "POWER: necext D=0x10 F=0x1234\n"
                         "MUTE: nec1 D=0x4 F=0xZZ\n"
                         "VOL: NEC1 D=0x4 F=0x100\n");
    const Outcome list = run({"render", "-i", "hex.txt"});
    EXPECT_EQ(list.status, 1);
    EXPECT_EQ(list.err, "tavrel-cli: render: hex.txt: line 2: MUTE: F=0xZZ is not a number "
                        "(decimal, or hex after 0x)\n"
                        "tavrel-cli: render: hex.txt: line 3: VOL: F=0x100 out of range 0-255\n");
    EXPECT_EQ(list.out, "POWER: " + decimal.out);
}

// render --format json: the code's name, protocol and numbers, its carrier and durations in
// microseconds and its Pronto code, or the line's error.
TEST_F(Cli, renderAsJson_givesTheCodesMicroseconds)
{
    writeFile("codes.txt", "POWER: NEC1 D=4 F=8\nbad: NEC1 D=4 F=300\n");
    const Outcome json = run({"render", "-i", "codes.txt", "--format", "json"});
    EXPECT_EQ(json.status, 1);
    const auto lines = linesOf(json.out);
    ASSERT_EQ(lines.size(), 2u) << json.out;
    // NEC: a 9024/4512 lead-in, 564 us marks, spaces of 564 (0) and 1692 (1), LSB first; the
    // ditto 9024/2256; frames 108 ms apart.
    std::string intro = "9024,4512";
    for (const unsigned byte : {4u, 0xFBu, 8u, 0xF7u})
        for (int bit = 0; bit < 8; ++bit)
            intro += (byte >> bit & 1u) != 0 ? ",564,1692" : ",564,564";
    EXPECT_EQ(lines[0].rfind("{\"line\":1,\"name\":\"POWER\",\"protocol\":\"NEC1\",\"params\":"
                             "{\"D\":4,\"F\":8},\"carrier\":38400,\"intro\":[" +
                                 intro + ",564,",
                             0),
              0u)
        << lines[0];
    EXPECT_NE(lines[0].find("],\"repeat\":[9024,2256,564,"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("],\"ending\":[],\"pronto\":\"0000 006C 0022 0002 "), std::string::npos)
        << lines[0];
    EXPECT_EQ(lines[1], "{\"line\":2,\"name\":\"bad\",\"error\":\"F=300 out of range 0-255\"}");
    const Outcome one = run({"render", "nec1", "d=4", "f=8", "--format", "json"});
    EXPECT_EQ(one.out.rfind("{\"name\":\"NEC1 D=4 F=8\",\"protocol\":\"NEC1\",", 0), 0u);
    // NRC17's press ends with a frame of its own: 1,-5, then 1 and 254 (least significant
    // bit first) in bi-phase half bits of 500 us, a 0 a space then a mark.
    const Outcome ending = run({"render", "NRC17", "D=1", "F=2", "--format", "json"});
    EXPECT_NE(ending.out.find("],\"ending\":[500,2500,500,1000,1000,500,500,"), std::string::npos)
        << ending.out;
    const Outcome failed = run({"render", "NEC1", "D=4", "F=300", "--format", "json"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out, "{\"protocol\":\"NEC1\",\"error\":\"F=300 out of range 0-255\"}\n");
}

// convert goes on past a file that cannot be read or holds no code: it says which and why,
// writes the other files' codes and exits 1 at the end.
TEST_F(Cli, convertOfSeveralFiles_goesOnPastAFileThatFails)
{
    const std::string flipper = copyOfData("flipper/Universal_POWER_OFF_2.ir", dir.path());
    const std::string irdb = copyOfData("irdb/Samsung-VCR-2,2.csv", dir.path());
    writeFile("nothing.txt", "no code here\n");
    const Outcome converted = run(
        {"convert", "--to", "pronto", flipper, "missing.ir", "nothing.txt", irdb, "-o", "all.txt"});
    EXPECT_EQ(converted.status, 1);
    EXPECT_EQ(converted.err, "tavrel-cli: convert: missing.ir: No such file or directory\n"
                             "tavrel-cli: convert: nothing.txt: no codes found in any format "
                             "Tavrel reads\n")
        << converted.err;
    const std::string all = slurp(dir.file("all.txt"));
    EXPECT_EQ(all, run({"convert", "--to", "pronto", flipper, irdb}).out);
    EXPECT_EQ(linesOf(all).size(), 5u + 13u);
    // Where no file holds a code, nothing is written.
    const Outcome none =
        run({"convert", "--to", "pronto", "missing.ir", "nothing.txt", "-o", "none.txt"});
    EXPECT_EQ(none.status, 1);
    EXPECT_FALSE(std::filesystem::exists(dir.file("none.txt")));
}

TEST_F(Cli, importOfAnUnreadableFile_leavesTheLibraryUntouched)
{
    writeFile("list.txt", std::string("POWER: ") + kExample + "\n");
    ASSERT_EQ(run({"import", "codes.lir", "list.txt"}).status, 0);
    const std::string before = slurp(dir.file("codes.lir"));
    EXPECT_EQ(run({"import", "codes.lir", "list.txt", "nothing.txt"}).status, 1);
    EXPECT_EQ(slurp(dir.file("codes.lir")), before);
    EXPECT_EQ(run({"import", "new.lir", "nothing.txt"}).status, 1);
    EXPECT_FALSE(std::ifstream(dir.file("new.lir")).good());
}

// A library of kExample's code in rows 0..names.size() - 1, each name field filled with the
// given 32 bytes (a name, its zero, and whatever follows).
std::string libraryWithNames(const std::vector<std::string>& nameFields)
{
    std::string bytes(kLibraryFileSize, '\0');
    const auto block = convertPronto(kExample);
    for (std::size_t row = 0; row < nameFields.size(); ++row) {
        char* record = bytes.data() + row * kRecordSize;
        std::copy_n(block->begin(), kNameOffset, record);
        std::copy_n(nameFields[row].begin(),
                    std::min(nameFields[row].size(), kRecordSize - kNameOffset),
                    record + kNameOffset);
    }
    return bytes;
}

std::string describe(const std::vector<std::string>& args)
{
    std::string command;
    for (const std::string& a : args)
        command += a + " ";
    return command;
}

// Whatever a command is given in the library's place that is no library, it refuses with the
// file's size and changes no file: the arguments of an import swapped, an empty file, a file
// one byte too long.
TEST_F(Cli, aFileThatIsNoLibrary_isRefusedWithItsSizeAndNothingChanges)
{
    writeFile("list.txt", std::string("POWER: ") + kExample + "\n");
    ASSERT_EQ(run({"import", "l.lir", "list.txt"}).status, 0);
    writeFile("notes.txt", std::string(7712, 'n'));
    writeFile("empty.lir", "");
    writeFile("one.lir", "x");
    writeFile("long.lir", slurp(dir.file("l.lir")) + "x");
    const auto before = folder();
    struct Case {
        std::vector<std::string> args;
        std::string err; // all of standard error
    };
    const std::vector<Case> cases = {
        {{"import", "notes.txt", "l.lir"},
         "tavrel-cli: import: notes.txt: 7,712 bytes, not a library (262,144 bytes)\n"},
        {{"import", "empty.lir", "list.txt"},
         "tavrel-cli: import: empty.lir: 0 bytes, not a library (262,144 bytes)\n"},
        {{"list", "one.lir"}, "tavrel-cli: list: one.lir: 1 byte, not a library (262,144 bytes)\n"},
        {{"export", "long.lir", "-f", "pronto"},
         "tavrel-cli: export: long.lir: 262,145 bytes, not a library (262,144 bytes)\n"},
        {{"show", "notes.txt", "0"},
         "tavrel-cli: show: notes.txt: 7,712 bytes, not a library (262,144 bytes)\n"},
        {{"decode", "notes.txt", "0"},
         "tavrel-cli: decode: notes.txt: 7,712 bytes, not a library (262,144 bytes)\n"},
        {{"plot", "notes.txt", "0", "-o", "x.svg"},
         "tavrel-cli: plot: notes.txt: 7,712 bytes, not a library (262,144 bytes)\n"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = run(c.args);
        EXPECT_EQ(outcome.status, 1) << describe(c.args);
        EXPECT_EQ(outcome.err, c.err) << describe(c.args);
        EXPECT_TRUE(outcome.out.empty()) << describe(c.args);
        EXPECT_EQ(folder(), before) << describe(c.args) << "changed a file";
    }
}

// A command never writes its text over the library it reads, by its name, through a link,
// a hard link, or standard output appended to it: the library stays byte for byte.
TEST_F(Cli, anOutputThatIsTheLibraryItself_isRefusedAndTheLibraryStaysWhole)
{
    writeFile("list.txt", std::string("POWER: ") + kExample + "\n");
    ASSERT_EQ(run({"import", "l.lir", "list.txt"}).status, 0);
    std::filesystem::create_symlink("l.lir", dir.file("link.lir"));
    std::filesystem::create_hard_link(dir.file("l.lir"), dir.file("hard.lir"));
    const auto before = folder();
    struct Case {
        std::vector<std::string> args;
        bool appendToLibrary; // standard output is `>> l.lir`
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"export", "l.lir", "-f", "pronto", "-o", "l.lir"},
         false,
         "tavrel-cli: export: l.lir: is the library itself\n"},
        {{"export", "l.lir", "-f", "lirc", "-o", "link.lir"},
         false,
         "tavrel-cli: export: link.lir: is the library l.lir itself\n"},
        {{"export", "link.lir", "-f", "lirc", "-o", "hard.lir"},
         false,
         "tavrel-cli: export: hard.lir: is the library link.lir itself\n"},
        {{"plot", "l.lir", "0", "-o", "link.lir"},
         false,
         "tavrel-cli: plot: link.lir: is the library l.lir itself\n"},
        {{"export", "l.lir", "-f", "pronto"},
         true,
         "tavrel-cli: export: standard output: is the library l.lir itself\n"},
        {{"export", "l.lir", "-f", "pronto", "-o", "/dev/stdout"},
         true,
         "tavrel-cli: export: standard output: is the library l.lir itself\n"},
        {{"list", "l.lir"},
         true,
         "tavrel-cli: list: standard output: is the library l.lir itself\n"},
        {{"import", "l.lir", "list.txt"},
         true,
         "tavrel-cli: import: standard output: is the library l.lir itself\n"},
    };
    for (const Case& c : cases) {
        const Streams streams = Streams::appendingTo(c.appendToLibrary ? dir.file("l.lir") : "");
        const Outcome outcome = runProgram(TAVREL_CLI, c.args, "", streams);
        EXPECT_EQ(outcome.status, 1) << describe(c.args);
        EXPECT_EQ(outcome.err, c.err) << describe(c.args);
        EXPECT_EQ(folder(), before) << describe(c.args) << "changed a file";
    }
}

// "-o -" is standard output; a path that is no regular file is written where it is, never
// replaced by a file: /dev/stdout appended to a log adds to the log, a FIFO stays a FIFO and
// its reader gets the text, /dev/null swallows it.
TEST_F(Cli, anOutputThatIsNoRegularFile_isWrittenInPlace)
{
    writeFile("list.txt", std::string("POWER: ") + kExample + "\n");
    ASSERT_EQ(run({"import", "l.lir", "list.txt"}).status, 0);
    const std::string exported = run({"export", "l.lir", "-f", "pronto"}).out;
    ASSERT_EQ(exported.rfind("POWER: 0000 006D", 0), 0u) << exported;

    const Outcome dash = run({"export", "l.lir", "-f", "pronto", "-o", "-"});
    EXPECT_EQ(dash.status, 0);
    EXPECT_EQ(dash.out, exported);
    EXPECT_EQ(run({"plot", "l.lir", "0", "-o", "-"}).out.rfind("<?xml", 0), 0u);

    // A shell opens the log to append; the path names that descriptor, or the log itself.
    const std::string exportTo = std::string(TAVREL_CLI) + " export l.lir -f pronto -o ";
    const auto inode = [&](const std::string& name) {
        struct stat st {};
        return ::stat(dir.file(name).c_str(), &st) == 0 ? st.st_ino : 0;
    };
    for (const std::string& line :
         {exportTo + "/dev/stdout >> log", exportTo + "/dev/fd/1 >> log",
          exportTo + "/proc/self/fd/1 >> log", exportTo + "log >> log",
          exportTo + "/dev/stderr 2>> log", exportTo + "/dev/fd/3 3>> log"}) {
        writeFile("log", "what the log held\n");
        const ino_t before = inode("log");
        const Outcome appended = runProgram("sh", {"-c", line});
        EXPECT_EQ(appended.status, 0) << line << "\n" << appended.err;
        EXPECT_EQ(slurp(dir.file("log")), "what the log held\n" + exported) << line;
        EXPECT_EQ(inode("log"), before) << line << ": the log was replaced";
    }

    // The reader gets the text through the FIFO; should nothing come, opening the FIFO's
    // other end lets the reader go, so the test fails rather than waits.
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::string received;
    std::thread reader([&] { received = slurp(fifo); });
    const Outcome piped = run({"export", "l.lir", "-f", "pronto", "-o", "pipe"});
    const int release = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (release >= 0)
        ::close(release);
    reader.join();
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(received, exported);
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));

    const Outcome nowhere = run({"export", "l.lir", "-f", "pronto", "-o", "/dev/null"});
    EXPECT_EQ(nowhere.status, 0) << nowhere.err;
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));

    // Text that does not reach its place is a failure, on -o and on standard output alike.
    const Outcome full = run({"export", "l.lir", "-f", "pronto", "-o", "/dev/full"});
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "tavrel-cli: export: /dev/full: No space left on device\n");
    const Outcome listed =
        runProgram(TAVREL_CLI, {"list", "l.lir"}, "", Streams::appendingTo("/dev/full"));
    EXPECT_EQ(listed.status, 1);
    EXPECT_EQ(listed.err, "tavrel-cli: list: standard output: No space left on device\n");
    const Outcome exportedToFull = runProgram(TAVREL_CLI, {"export", "l.lir", "-f", "lirc"}, "",
                                              Streams::appendingTo("/dev/full"));
    EXPECT_EQ(exportedToFull.status, 1);
    EXPECT_EQ(exportedToFull.err, "tavrel-cli: export: standard output: No space left on device\n");
}

// An import in which a file holds no code saves nothing: an existing library keeps its bytes
// (and its inode: it was not even rewritten), a new one is not made; exit 1 with the reason.
TEST_F(Cli, anImportThatBringsNoCode_changesAndCreatesNothing)
{
    writeFile("list.txt", std::string("POWER: ") + kExample + "\n");
    ASSERT_EQ(run({"import", "l.lir", "list.txt"}).status, 0);
    writeFile("broken.txt", "broken: 0100 0000\n");
    const auto inode = [&] {
        struct stat st {};
        ::stat(dir.file("l.lir").c_str(), &st);
        return st.st_ino;
    };
    const auto before = folder();
    const ino_t inodeBefore = inode();
    const std::string noCodes = "tavrel-cli: import: broken.txt: " +
                                std::string("no codes found in any format Tavrel reads\n");
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"import", "l.lir", "broken.txt"},
                                               {"import", "new.lir", "broken.txt"},
                                               {"import", "l.lir", "list.txt", "broken.txt"},
                                               {"import", "new.lir", "broken.txt", "list.txt"}}) {
        const Outcome outcome = run(args);
        EXPECT_EQ(outcome.status, 1) << describe(args);
        ASSERT_GE(outcome.err.size(), noCodes.size());
        EXPECT_EQ(outcome.err.substr(outcome.err.size() - noCodes.size()), noCodes)
            << describe(args) << outcome.err;
        EXPECT_TRUE(outcome.out.empty()) << describe(args);
        EXPECT_EQ(folder(), before) << describe(args);
        EXPECT_EQ(inode(), inodeBefore) << describe(args) << "rewrote the library";
    }
}

// Two imports into one library at the same moment, many times over: both succeed and both
// codes are in the library (neither save is lost under the other), and no file is left over.
TEST_F(Cli, twoImportsAtOnce_bothLandAndBothSaySo)
{
    writeFile("a.txt", std::string("A: ") + kExample + "\n");
    writeFile("b.txt", "B: 0000 006D 0002 0000 0060 0020 0010 0200\n");
    for (int round = 0; round < 30; ++round) {
        // Every other round the library is made by whichever import comes first.
        if (round % 2 == 0)
            std::filesystem::remove(dir.file("l.lir"));
        else
            std::ofstream(dir.file("l.lir"), std::ios::binary)
                << std::string(kLibraryFileSize, '\0');
        const pid_t a =
            start(TAVREL_CLI, {"import", "l.lir", "a.txt", "--at", "1"}, "", Streams::tagged("a"));
        const pid_t b =
            start(TAVREL_CLI, {"import", "l.lir", "b.txt", "--at", "2"}, "", Streams::tagged("b"));
        const Outcome first = finish(a, Streams::tagged("a"));
        const Outcome second = finish(b, Streams::tagged("b"));
        ASSERT_EQ(first.status, 0) << "round " << round << ": " << first.err;
        ASSERT_EQ(second.status, 0) << "round " << round << ": " << second.err;
        const std::string listed = run({"list", "l.lir"}).out;
        ASSERT_NE(listed.find("   1  A "), std::string::npos) << "round " << round << "\n"
                                                              << listed;
        ASSERT_NE(listed.find("   2  B "), std::string::npos) << "round " << round << "\n"
                                                              << listed;
    }
    const auto files = folder();
    EXPECT_EQ(files.size(), 3u) << "a file was left over";
}

// A second writer waits while another holds the library's folder, and goes on once it is
// free; held longer than 2 s, it fails with the reason and changes nothing.
TEST_F(Cli, aSecondWriter_waitsAMomentThenFailsClearly)
{
    writeFile("list.txt", std::string("POWER: ") + kExample + "\n");
    ASSERT_EQ(run({"import", "l.lir", "list.txt"}).status, 0);
    const auto before = folder();
    const int folderFd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folderFd, 0);
    ASSERT_EQ(::flock(folderFd, LOCK_EX), 0);

    const auto began = std::chrono::steady_clock::now();
    const Outcome refused = run({"import", "l.lir", "list.txt", "--at", "5"});
    const auto waited = std::chrono::steady_clock::now() - began;
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "tavrel-cli: import: l.lir: another save into its folder is still at "
                           "work after 2 s\n");
    EXPECT_GE(waited, std::chrono::milliseconds(1900));
    EXPECT_LT(waited, std::chrono::seconds(10));
    EXPECT_EQ(folder(), before);

    const pid_t waiting = start(TAVREL_CLI, {"import", "l.lir", "list.txt", "--at", "5"}, "", {});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(folder(), before) << "saved while the folder was held";
    ::close(folderFd);
    const Outcome landed = finish(waiting, {});
    EXPECT_EQ(landed.status, 0) << landed.err;
    EXPECT_NE(run({"list", "l.lir"}).out.find("   5  POWER"), std::string::npos);
}

// A name may hold any byte; the terminal gets control characters as \xHH, one line per record,
// and the SVG stays a valid XML document. A name ends at its zero byte: what follows is shown by
// `show` as hex and by nothing else.
TEST_F(Cli, controlCharactersInNames_areShownEscapedEverywhere)
{
    const std::vector<std::string> names = {
        std::string("\x1b[31mRED\0", 9),
        std::string("BELL\x07\0", 6),
        std::string("A\0\x1b]0;title\x07", 13),
        std::string("TAB\tLF\nCR\r\0", 11),
        std::string("OSC\x9d\0", 5),
    };
    std::ofstream(dir.file("l.lir"), std::ios::binary) << libraryWithNames(names);
    const auto printable = [](const std::string& text) {
        return std::all_of(text.begin(), text.end(), [](char c) {
            return c == '\n' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
        });
    };

    const Outcome listed = run({"list", "l.lir"});
    ASSERT_EQ(listed.status, 0);
    EXPECT_TRUE(printable(listed.out)) << listed.out;
    EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 5) << listed.out;
    for (const std::string shown : {"   0  \\x1b[31mRED ", "   1  BELL\\x07 ", "   2  A  ",
                                    "   3  TAB\\x09LF\\x0aCR\\x0d ", "   4  OSC\\x9d "})
        EXPECT_NE(("\n" + listed.out).find("\n" + shown), std::string::npos) << shown << "\n"
                                                                             << listed.out;

    const Outcome shown = run({"show", "l.lir", "2"});
    EXPECT_NE(shown.out.find("41 00 1b 5d 30 3b 74 69 74 6c 65 07 00"), std::string::npos)
        << shown.out;
    const Outcome decoded = run({"decode", "l.lir", "0"});
    EXPECT_EQ(decoded.out, "no known protocol\n");

    for (int row = 0; row < 5; ++row) {
        const std::string svg = "row" + std::to_string(row) + ".svg";
        ASSERT_EQ(run({"plot", "l.lir", std::to_string(row), "-o", svg}).status, 0);
        const std::string picture = slurp(dir.file(svg));
        EXPECT_TRUE(printable(picture)) << picture;
        const Outcome valid = runProgram("xmllint", {"--noout", svg});
        if (valid.status != 127) { // xmllint is there to ask
            EXPECT_EQ(valid.status, 0) << svg << ": " << valid.err;
        }
    }
    EXPECT_NE(slurp(dir.file("row0.svg")).find(">\\x1b[31mRED  38.1 kHz</text>"),
              std::string::npos);

    // Names and paths in messages and in import's report.
    writeFile("list.txt", std::string("\x1b[2Jbad: 0100 0000\nGOOD: ") + kExample + "\n");
    const Outcome imported = run({"import", "l.lir", "list.txt", "--at", "9"});
    EXPECT_EQ(imported.status, 0) << imported.err;
    EXPECT_NE(imported.out.find("\nline 1: \\x1b[2Jbad: not a learned Pronto code"),
              std::string::npos)
        << imported.out;
    EXPECT_TRUE(printable(imported.out));
    const Outcome missing = run({"list", "odd\x1b[2J\x07name.lir"});
    EXPECT_EQ(missing.err,
              "tavrel-cli: list: odd\\x1b[2J\\x07name.lir: No such file or directory\n");
}

// What a terminal gets from any text: UTF-8 characters as they are, everything that could
// act on the terminal or is no UTF-8 as \xHH.
TEST(Shown, escapesControlCharactersAndBytesThatAreNoUtf8)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain text, \\ kept", "plain text, \\ kept"},
        {std::string("\x00\x07\x1b\x7f", 4), "\\x00\\x07\\x1b\\x7f"},
        {"\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xba",
         "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xba"},
        {"\xc2\x9b"
         "31m \xc2\x9d \xc2\xa0",
         "\\x9b31m \\x9d \xc2\xa0"},                             // C1 controls; NBSP kept
        {"\xe9t\xe9", "\\xe9t\\xe9"},                            // Windows-1252, not UTF-8
        {"\xc0\xaf \xe0\x80\xaf", "\\xc0\\xaf \\xe0\\x80\\xaf"}, // overlong forms
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},                     // a surrogate
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},            // beyond U+10FFFF
        {"cut \xe2\x82", "cut \\xe2\\x82"},                      // ends inside a character
    };
    for (const auto& [text, want] : cases)
        EXPECT_EQ(cli::shown(text), want) << want;
    EXPECT_EQ(cli::shownLines("a\x1b\nb\r\n"), "a\\x1b\nb\\x0d\n");
}

// The picture's writer keeps its document valid whatever title it is given: a control
// character, which XML cannot hold even as a reference, becomes U+FFFD.
TEST_F(Cli, theSvgWriter_keepsATitleWithControlCharactersValid)
{
    writeFile("raw.svg", waveformSvg(*convertPronto(kExample), "a\x1b[31m\x07"
                                                               "b\x01\t<&>"));
    const std::string svg = slurp(dir.file("raw.svg"));
    const std::string replaced = "\xEF\xBF\xBD"; // U+FFFD in UTF-8
    EXPECT_NE(svg.find(">a" + replaced + "[31m" + replaced + "b" + replaced + replaced +
                       "&lt;&amp;&gt;<"),
              std::string::npos)
        << svg;
    const Outcome valid = runProgram("xmllint", {"--noout", "raw.svg"});
    if (valid.status != 127) { // xmllint is there to ask
        EXPECT_EQ(valid.status, 0) << valid.err;
    }
}

// Plotting nothing is an error that writes no picture.
TEST_F(Cli, plotOfARowWithoutACode_failsAndWritesNoFile)
{
    writeFile("list.txt", std::string("POWER: ") + kExample + "\n");
    ASSERT_EQ(run({"import", "l.lir", "list.txt"}).status, 0);
    const auto before = folder();
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    for (const Case& c : std::vector<Case>{
             {{"plot", "l.lir", "5", "-o", "x.svg"},
              "tavrel-cli: plot: l.lir row 5: holds no code to draw\n"},
             {{"plot", "--pronto", "0000 006D 0000 0000", "-o", "x.svg"},
              "tavrel-cli: plot: --pronto: holds no code to draw\n"},
         }) {
        const Outcome outcome = run(c.args);
        EXPECT_EQ(outcome.status, 1) << describe(c.args);
        EXPECT_EQ(outcome.err, c.err) << describe(c.args);
        EXPECT_EQ(folder(), before) << describe(c.args);
    }
}

// Standard input is read up to 1 MiB, far more than the longest code: an endless source ends
// at once with the reason, and a long text within the bound is still read whole.
TEST_F(Cli, standardInputIsReadOnlyAsFarAsACodeCanGo)
{
    const std::string endless =
        "tavrel-cli: decode: standard input: more than 1 MiB, longer than any code\n";
    struct Case {
        const char* program;
        std::vector<std::string> args;
        std::string inputFile;
        std::string err;
        int seconds = 2; // at most; a list of codes is read up to 64 MiB before it gives up
    };
    const std::string cli = TAVREL_CLI;
    const std::vector<Case> cases = {
        {TAVREL_CLI, {"decode"}, "/dev/zero", endless},
        {TAVREL_CLI, {"decode", "-"}, "/dev/urandom", endless},
        {TAVREL_CLI,
         {"convert"},
         "/dev/zero",
         "tavrel-cli: convert: standard input: more than 1 MiB, longer than any code\n"},
        {TAVREL_CLI,
         {"convert", "--to", "lirc", "-"},
         "/dev/zero",
         "tavrel-cli: convert: standard input: more than 64 MiB, no list of codes\n",
         10},
        {"sh", {"-c", "yes 0000 | " + cli + " decode"}, "", endless},
        {"sh", {"-c", "yes 'NAME: 0000' | " + cli + " decode -"}, "", endless},
        // A list of codes goes on to 64 MiB where --from says it is one.
        {TAVREL_CLI,
         {"decode", "--from", "pronto"},
         "/dev/zero",
         "tavrel-cli: decode: standard input: more than 64 MiB, no list of codes\n",
         10},
        {TAVREL_CLI,
         {"render", "--input", "-"},
         "/dev/zero",
         "tavrel-cli: render: standard input: more than 1 MiB, longer than a list of codes to "
         "render\n"},
        {TAVREL_CLI,
         {"render", "--input", "/dev/zero"},
         "",
         "tavrel-cli: render: /dev/zero: not a regular file\n"},
    };
    for (const Case& c : cases) {
        const auto began = std::chrono::steady_clock::now();
        const Outcome outcome =
            runProgram(c.program, c.args, "", Streams::readingFrom(c.inputFile));
        const auto took = std::chrono::steady_clock::now() - began;
        EXPECT_EQ(outcome.status, 1) << describe(c.args) << c.inputFile;
        EXPECT_EQ(outcome.err, c.err) << describe(c.args) << c.inputFile;
        EXPECT_LT(took, std::chrono::seconds(c.seconds)) << describe(c.args) << c.inputFile;
    }
    const std::string padded = kExample + std::string(cli::kMaxInputBytes - 100, ' ');
    EXPECT_EQ(run({"convert"}, padded).out, run({"convert", kExample}).out);
    EXPECT_EQ(run({"decode"}, padded + std::string(200, ' ')).status, 1);
}

// A LIRC protocol remote: an NEC1 device (D=4) with three keys, which liblirc renders.
const char* const kNecRemote = R"(begin remote
  name  TV
  bits           16
  flags SPACE_ENC|CONST_LENGTH
  header       9024  4512
  one           564  1692
  zero          564   564
  ptrail        564
  repeat       9024  2256
  pre_data_bits   16
  pre_data       0x20DF
  gap          108000
  frequency    38000
  begin codes
    KEY_POWER    0x10EF
    KEY_MUTE     0x906F
    KEY_VOLUMEUP 0x40BF
  end codes
end remote
)";

// convert reads files of codes in any form and writes them in another, with no library
// between: the output holds every code of every file, in order, and the names they had.
TEST_F(Cli, convertWritesFilesOfCodesInAnotherForm_withoutALibrary)
{
    writeFile("tv.conf", kNecRemote);
    const Outcome pronto = run({"convert", "--to", "pronto", "tv.conf"});
    ASSERT_EQ(pronto.status, 0) << pronto.err;
    EXPECT_TRUE(pronto.err.empty()) << pronto.err;
    ASSERT_EQ(std::count(pronto.out.begin(), pronto.out.end(), '\n'), 3) << pronto.out;
    EXPECT_EQ(pronto.out.rfind("KEY_POWER: 0000 ", 0), 0u) << pronto.out;
    writeFile("tv.txt", pronto.out);

    // One device of one protocol: a protocol remote, LIRC's numbers as the remote had them,
    // and the codes it gives are the ones it was made from.
    const Outcome lirc = run({"convert", "--to", "lirc", "--remote", "tv", "tv.txt"});
    ASSERT_EQ(lirc.status, 0) << lirc.err;
    for (const std::string part : {"\n  name  tv\n", "0x20DF\n", "KEY_MUTE", "0x906F\n"})
        EXPECT_NE(lirc.out.find(part), std::string::npos) << part << "\n" << lirc.out;
    EXPECT_EQ(lirc.out.find("RAW_CODES"), std::string::npos) << lirc.out;
    writeFile("again.conf", lirc.out);
    EXPECT_EQ(run({"convert", "--to", "pronto", "again.conf"}).out, pronto.out);
    const Outcome raw = run({"convert", "--to", "lirc", "--raw", "tv.txt"});
    EXPECT_NE(raw.out.find("flags RAW_CODES"), std::string::npos) << raw.out;

    // Several files give one output, in order; "-" is standard input; -o writes a file.
    writeFile("more.txt", std::string("EXAMPLE: ") + kExample + "\nbroken: 0100 0000\n");
    const Outcome joined =
        run({"convert", "--to", "pronto", "more.txt", "-", "-o", "all.txt"}, pronto.out);
    ASSERT_EQ(joined.status, 0) << joined.err;
    EXPECT_TRUE(joined.out.empty());
    EXPECT_EQ(joined.err, "tavrel-cli: convert: more.txt: line 2: broken: not a learned Pronto "
                          "code (its first word is not 0000)\n")
        << joined.err;
    const std::string all = slurp(dir.file("all.txt"));
    EXPECT_EQ(all.rfind("EXAMPLE: 0000 ", 0), 0u) << all;
    EXPECT_EQ(all.substr(all.find('\n') + 1), pronto.out);

    // As many codes as the files hold: no library's 1024 rows between.
    std::string many;
    for (int i = 0; i < 1100; ++i)
        many += "K" + std::to_string(i) + ": " + kExample + "\n";
    writeFile("many.txt", many);
    const Outcome big = run({"convert", "--to", "pronto", "many.txt"});
    EXPECT_EQ(big.status, 0) << big.err;
    EXPECT_EQ(std::count(big.out.begin(), big.out.end(), '\n'), 1100);
    EXPECT_NE(big.out.find("\nK1099: 0000 "), std::string::npos);
    // A long output goes to standard output as it is made, the very text a file is given
    // whole; where it cannot go, the command fails all the same.
    std::string longer;
    for (int i = 0; i < 6000; ++i)
        longer += "K" + std::to_string(i) + ": " + kExample + "\n";
    writeFile("longer.txt", longer);
    const Outcome longOut = run({"convert", "--to", "pronto", "longer.txt"});
    ASSERT_GT(longOut.out.size(), 2 * kFlushBytes);
    ASSERT_EQ(run({"convert", "--to", "pronto", "longer.txt", "-o", "longer.out"}).status, 0);
    EXPECT_EQ(slurp(dir.file("longer.out")), longOut.out);
    const Outcome bigToFull = runProgram(TAVREL_CLI, {"convert", "--to", "pronto", "longer.txt"},
                                         "", Streams::appendingTo("/dev/full"));
    EXPECT_EQ(bigToFull.status, 1);
    EXPECT_EQ(bigToFull.err, "tavrel-cli: convert: standard output: No space left on device\n");

    // Every form the registry writes is a --to of convert and a --format of export, and
    // --from makes a reader read what its content would not have chosen.
    ASSERT_EQ(run({"import", "l.lir", "tv.conf"}).status, 0);
    for (const std::string_view id : formatIds(FormatUse::Export)) {
        const std::string format(id);
        const Outcome converted = run({"convert", "--to", format, "tv.txt"});
        EXPECT_EQ(converted.status, 0) << format << "\n" << converted.err;
        EXPECT_FALSE(converted.out.empty()) << format;
        const Outcome exported = run({"export", "l.lir", "-f", format});
        EXPECT_EQ(exported.status, 0) << format << "\n" << exported.err;
        EXPECT_FALSE(exported.out.empty()) << format;
    }
    EXPECT_NE(run({"export", "l.lir", "-f", "lirc", "--raw"}).out.find("flags RAW_CODES"),
              std::string::npos);
    const Outcome forced = run({"import", "m.lir", "tv.conf", "--from", "pronto"});
    EXPECT_EQ(forced.status, 1);
    EXPECT_NE(forced.err.find("tavrel-cli: import: tv.conf: no codes found in any format "
                              "Tavrel reads\n"),
              std::string::npos)
        << forced.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("m.lir")));
    EXPECT_EQ(run({"import", "m.lir", "tv.conf", "--from", "lirc"}).status, 0);
    EXPECT_EQ(run({"convert", "--to", "pronto", "--from", "lirc", "tv.txt"}).status, 1);
}

// The output of convert never replaces one of its files, by name or by link; its mistakes
// are usage errors that name them.
TEST_F(Cli, convertRefusesToWriteOverItsInput_andNamesItsMistakes)
{
    writeFile("a.txt", std::string("A: ") + kExample + "\n");
    writeFile("b.txt", std::string("B: ") + kExample + "\n");
    std::filesystem::create_symlink(dir.file("b.txt"), dir.file("link.txt"));
    const auto before = folder();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"convert", "--to", "pronto", "a.txt", "b.txt", "-o", "b.txt"},
         1,
         "tavrel-cli: convert: b.txt: is the input itself\n"},
        {{"convert", "--to", "lirc", "a.txt", "b.txt", "-o", "link.txt"},
         1,
         "tavrel-cli: convert: link.txt: is the input b.txt itself\n"},
        {{"convert", "--to", "csv", "a.txt"},
         2,
         "tavrel-cli: convert: --to csv: unknown format \"csv\"; export formats: pronto, lirc, "
         "flipper, broadlink, smartir, gc, mode2\n"},
        {{"convert", "--to", "lirc", "--from", "csv", "a.txt"},
         2,
         "tavrel-cli: convert: --from csv: unknown format \"csv\"; import formats: pronto, "
         "lirc, flipper, broadlink, smartir, gc, mode2, irdb\n"},
        {{"convert", "--to", "lirc"},
         2,
         "tavrel-cli: convert: no argument: takes at least one file of codes (\"-\" for "
         "standard input)\n"},
        {{"convert", "-o", "x.txt", kExample},
         2,
         "tavrel-cli: convert: --output: only with --to\n"},
        {{"convert", "--raw", kExample}, 2, "tavrel-cli: convert: --raw: only with --to\n"},
        {{"convert", "--to", "lirc", "--raw=yes", "a.txt"},
         2,
         "tavrel-cli: convert: --raw: takes no value\n"},
        {{"convert", "--to", "lirc", "missing.txt"},
         1,
         "tavrel-cli: convert: missing.txt: No such file or directory\n"},
        {{"import", "l.lir", "a.txt", "--from", "mode9"},
         2,
         "tavrel-cli: import: --from mode9: unknown format \"mode9\"; import formats: pronto, "
         "lirc, flipper, broadlink, smartir, gc, mode2, irdb\n"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = run(c.args);
        EXPECT_EQ(outcome.status, c.status) << describe(c.args) << outcome.err;
        EXPECT_EQ(firstLine(outcome.err), c.err) << describe(c.args);
        EXPECT_TRUE(outcome.out.empty()) << describe(c.args);
        EXPECT_EQ(folder(), before) << describe(c.args) << "changed a file";
    }
    const Outcome appended = runProgram(TAVREL_CLI, {"convert", "--to", "pronto", "a.txt"}, "",
                                        Streams::appendingTo(dir.file("a.txt")));
    EXPECT_EQ(appended.status, 1);
    EXPECT_EQ(appended.err, "tavrel-cli: convert: standard output: is the input a.txt itself\n");
    EXPECT_EQ(folder(), before);
}

// "POWER: ..." lines, one a code, named NAME0, NAME1...
std::string codeList(const std::string& name, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += name + std::to_string(i) + ": " + kExample + "\n";
    return text;
}

// An import never replaces rows that hold a code or a name without being told: it names
// them (also where a second file of one command reaches them) and changes nothing;
// --overwrite replaces them, --fill-empty passes over them, as the window's three answers.
TEST_F(Cli, importIntoOccupiedRows_refusesNamingThemUnlessTold)
{
    writeFile("a.txt", codeList("A", 3));
    writeFile("b.txt", codeList("B", 2));
    // Two files in one command land one after the other.
    const Outcome both = run({"import", "l.lir", "a.txt", "b.txt", "--at", "5"});
    ASSERT_EQ(both.status, 0) << both.err;
    EXPECT_EQ(both.out, "a.txt: Imported 3 codes into rows 5 to 7.\n"
                        "b.txt: Imported 2 codes into rows 8 to 9.\n");
    // A row that holds only a name is taken too.
    std::string bytes = slurp(dir.file("l.lir"));
    std::copy_n("Kept", 4, bytes.begin() + 20 * kRecordSize + kNameOffset);
    writeFile("l.lir", bytes);
    // Row 1022 taken: the codes that would go beyond the last row are not counted.
    ASSERT_EQ(run({"import", "x.lir", "b.txt", "--at", "1022"}).status, 0);
    const auto before = folder();
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"import", "l.lir", "b.txt", "--at", "4"},
         "tavrel-cli: import: l.lir: row 5 already holds a code or a name: --overwrite replaces "
         "it, --fill-empty passes over it\n"},
        {{"import", "l.lir", "b.txt", "a.txt", "--at", "3"},
         "tavrel-cli: import: l.lir: rows 5-7 already hold a code or a name: --overwrite "
         "replaces them, --fill-empty passes over them\n"},
        {{"import", "l.lir", "a.txt", "a.txt", "a.txt", "a.txt", "a.txt", "--at", "6"},
         "tavrel-cli: import: l.lir: rows 6-9 and 20 already hold a code or a name: "
         "--overwrite replaces them, --fill-empty passes over them\n"},
        {{"import", "x.lir", "a.txt", "--at", "1022"},
         "tavrel-cli: import: x.lir: rows 1022-1023 already hold a code or a name"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = run(c.args);
        EXPECT_EQ(outcome.status, 1) << describe(c.args);
        EXPECT_EQ(outcome.err.substr(0, c.err.size()), c.err) << describe(c.args);
        EXPECT_TRUE(outcome.out.empty()) << describe(c.args);
        EXPECT_TRUE(folder() == before) << describe(c.args) << "changed a file";
    }
    const Outcome usage = run({"import", "l.lir", "b.txt", "--overwrite", "--fill-empty"});
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(firstLine(usage.err),
              "tavrel-cli: import: --fill-empty: not with --overwrite: choose one\n");

    const Outcome filled = run({"import", "l.lir", "a.txt", "b.txt", "--at", "4", "--fill-empty"});
    ASSERT_EQ(filled.status, 0) << filled.err;
    EXPECT_EQ(filled.out, "a.txt: Imported 3 codes into rows 4 to 11, passing over the rows "
                          "that held a code or a name.\n"
                          "b.txt: Imported 2 codes into rows 12 to 13.\n");
    // Codes that go past rows that are taken say where they went.
    const Outcome past = run({"import", "l.lir", "b.txt", "--at", "13", "--fill-empty"});
    EXPECT_EQ(past.out, "b.txt: Imported 2 codes into rows 14 to 15.\n");
    const Outcome replaced = run({"import", "l.lir", "b.txt", "--at", "5", "--overwrite"});
    ASSERT_EQ(replaced.status, 0) << replaced.err;
    CodeLibrary library;
    ASSERT_FALSE(loadFile(library, dir.file("l.lir"), FileSize::Exact));
    const std::vector<std::string> names = {"A0", "B0", "B1", "A2", "B0",
                                            "B1", "A1", "A2", "B0", "B1"};
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(recordName(library, 4 + i), names[i]) << "row " << 4 + i;
    EXPECT_EQ(recordName(library, 20), "Kept");
}

TEST(RowsText, namesRowsInRunsAndCountsWhatItLeavesOut)
{
    struct Case {
        std::vector<std::size_t> rows;
        std::string text;
    };
    std::vector<std::size_t> alternate;
    for (std::size_t row = 0; row < 30; row += 2)
        alternate.push_back(row);
    const std::vector<Case> cases = {
        {{7}, "row 7"},
        {{0, 1, 2, 3}, "rows 0-3"},
        {{0, 1, 5}, "rows 0-1 and 5"},
        {{0, 2, 3, 9, 1023}, "rows 0, 2-3, 9 and 1023"},
        {alternate, "rows 0, 2, 4, 6, 8, 10, 12, 14, 16, 18 and 5 more"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cli::rowsText(c.rows), c.text);
}

// An output never replaces a file the command reads, also where standard input reads it
// (by its name, a link or a hard link), nor a library it did not read; a FIFO nobody reads
// is given up after a few seconds rather than waited on for good.
TEST_F(Cli, anOutputNeverReplacesAnInputOrALibrary_andAFifoWithoutAReaderEnds)
{
    writeFile("in.txt", std::string("POWER: ") + kExample + "\n");
    std::filesystem::create_symlink("in.txt", dir.file("link.txt"));
    std::filesystem::create_hard_link(dir.file("in.txt"), dir.file("hard.txt"));
    writeFile("list.txt", std::string("POWER: ") + kExample + "\n");
    ASSERT_EQ(run({"import", "l.lir", "list.txt"}).status, 0);
    ASSERT_EQ(run({"import", "other.lir", "list.txt"}).status, 0);
    writeFile("keys.txt", "POWER: NEC1 D=4 F=8\n");
    const auto before = folder();
    struct Case {
        std::vector<std::string> args;
        std::string input;    // the file standard input reads, when not empty
        std::string appendTo; // the file standard output is appended to, when not empty
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"convert", "--to", "pronto", "-o", "in.txt", "-"},
         "in.txt",
         "",
         "tavrel-cli: convert: in.txt: is the file standard input reads\n"},
        {{"convert", "--to", "lirc", "-o", "link.txt", "-"},
         "in.txt",
         "",
         "tavrel-cli: convert: link.txt: is the file standard input reads\n"},
        {{"convert", "--to", "lirc", "-o", "hard.txt", "list.txt", "-"},
         "in.txt",
         "",
         "tavrel-cli: convert: hard.txt: is the file standard input reads\n"},
        {{"convert", "--to", "pronto", "-"},
         "in.txt",
         "hard.txt",
         "tavrel-cli: convert: standard output: is the file standard input reads\n"},
        {{"render", "--input", "-", "--to", "pronto", "-o", "keys.txt"},
         "keys.txt",
         "",
         "tavrel-cli: render: keys.txt: is the file standard input reads\n"},
        {{"convert", "--to", "pronto", "-o", "other.lir", "in.txt"},
         "",
         "",
         "tavrel-cli: convert: other.lir: is a library (262,144 bytes): a text is never "
         "written over one\n"},
        {{"export", "l.lir", "-f", "pronto", "-o", "other.lir"},
         "",
         "",
         "tavrel-cli: export: other.lir: is a library (262,144 bytes): a text is never "
         "written over one\n"},
        {{"list", "l.lir"},
         "",
         "other.lir",
         "tavrel-cli: list: standard output: is a library (262,144 bytes): a text is never "
         "written over one\n"},
        {{"decode", "-"},
         "in.txt",
         "link.txt",
         "tavrel-cli: decode: standard output: is the file standard input reads\n"},
        {{"decode", "in.txt"},
         "",
         "other.lir",
         "tavrel-cli: decode: standard output: is a library (262,144 bytes): a text is never "
         "written over one\n"},
    };
    for (const Case& c : cases) {
        Streams streams;
        streams.inputFile = c.input.empty() ? "" : dir.file(c.input);
        streams.appendTo = c.appendTo.empty() ? "" : dir.file(c.appendTo);
        const Outcome outcome = runProgram(TAVREL_CLI, c.args, "", streams);
        EXPECT_EQ(outcome.status, 1) << describe(c.args);
        EXPECT_EQ(outcome.err, c.err) << describe(c.args);
        EXPECT_TRUE(folder() == before) << describe(c.args) << "changed a file";
    }

    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0644), 0);
    const auto started = std::chrono::steady_clock::now();
    const Outcome unread = run({"convert", "--to", "pronto", "-o", "pipe", "in.txt"});
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_EQ(unread.status, 1);
    EXPECT_EQ(unread.err, "tavrel-cli: convert: pipe: a pipe that no process read within 3 s\n");
}

} // namespace
} // namespace tavrel
