// tavrel-cli as a user runs it: its output, its messages and its exit status.
#include "TempDir.h"
#include "cli/Commands.h"
#include "library/CodeLibrary.h"
#include "signal/ProntoConverter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace tavrel {
namespace {

const char* const kExample = "0000 006D 0002 0000 0060 0020 0010 0100";

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

class Cli : public ::testing::Test {
protected:
    Outcome run(std::vector<std::string> args, const std::string& input = "")
    {
        return runProgram(TAVREL_CLI, std::move(args), input);
    }

    // `program` found on the PATH when it has no slash.
    Outcome runProgram(const char* program, std::vector<std::string> args,
                       const std::string& input = "")
    {
        const std::string in = dir.file("stdin"), out = dir.file("stdout"),
                          err = dir.file("stderr");
        std::ofstream(in) << input;
        const pid_t child = fork();
        if (child == 0) {
            if (chdir(dir.path().c_str()) != 0)
                _exit(126);
            dup2(::open(in.c_str(), O_RDONLY), STDIN_FILENO);
            dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
            dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
            std::vector<char*> argv = {const_cast<char*>(program)};
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execvp(program, argv.data());
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        Outcome outcome;
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        outcome.out = slurp(out);
        outcome.err = slurp(err);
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
         "lirc\n"},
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
    EXPECT_NE(help.out.find("\n  import   named Pronto lists and LIRC remotes into a library\n"),
              std::string::npos)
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
    EXPECT_EQ(exportHelp.rfind("Usage: tavrel-cli export LIB.lir --format FORMAT [-o FILE]\n", 0),
              0u);
    EXPECT_NE(exportHelp.find("\n  -f, --format FORMAT  the form the codes are written in: pronto "
                              "or lirc (required)\n"),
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
            EXPECT_NE(section.find("\\fB" + roffName + "\\fR \\fI"), std::string::npos)
                << name << " " << option.longName;
        }
    }
    EXPECT_NE(section.find("\n.TP\n\\fBimport\\fR \\fILIB.lir\\fR \\fIFILE\\fR\\&... "
                           "[\\fB\\-\\-at\\fR \\fIROW\\fR]\n"),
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

    ASSERT_EQ(run({"plot", "codes.lir", "10", "-o", "power.svg"}).status, 0);
    const std::string svg = slurp(dir.file("power.svg"));
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("POWER  38.1 kHz"), std::string::npos);
    EXPECT_NE(svg.find(">ms</text>"), std::string::npos);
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

} // namespace
} // namespace tavrel
