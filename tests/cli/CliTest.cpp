// tavrel-cli as a user runs it: its output, its messages and its exit status.
#include "TempDir.h"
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
            std::vector<char*> argv = {const_cast<char*>(TAVREL_CLI)};
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(TAVREL_CLI, argv.data());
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
        {{}, 2, "no command given"},
        {{"frobnicate"}, 2, "unknown command \"frobnicate\""},
        {{"convert", "0100 006D 0000 0000"}, 1, "tavrel-cli: Invalid Pronto Format!"},
        {{"convert", "a", "b"}, 2, "Usage: tavrel-cli convert"},
        {{"list", "missing.lir"}, 1, "tavrel-cli: missing.lir: No such file or directory"},
        {{"list"}, 2, "Usage: tavrel-cli list"},
        {{"show", "codes.lir", "1024"}, 1, "tavrel-cli: 1024: not a row (0 to 1023)"},
        {{"show", "codes.lir", "seven"}, 1, "seven: not a row"},
        {{"show", ".", "1"}, 1, "tavrel-cli: .: Is a directory"},
        {{"export", "codes.lir"}, 2, "--format must be pronto or lirc"},
        {{"export", "codes.lir", "--format", "csv"}, 2, "--format must be pronto or lirc"},
        {{"export", "codes.lir", "--format"}, 2, "missing its value"},
        {{"import", "codes.lir"}, 2, "at least one file of codes"},
        {{"import", "codes.lir", "missing.txt"}, 1, "missing.txt: No such file or directory"},
        {{"import", "codes.lir", "list.txt", "--at", "2000"}, 1, "2000: not a row"},
        {{"plot", "codes.lir", "0"}, 2, "plot needs -o FILE.svg"},
        {{"plot", "--pronto", "zz", "-o", "x.svg"}, 1, "Invalid Pronto Format!"},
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

TEST_F(Cli, everyCommandHasHelp)
{
    for (const std::string command :
         {"convert", "decode", "list", "show", "import", "export", "plot"}) {
        const Outcome outcome = run({command, "--help"});
        EXPECT_EQ(outcome.status, 0) << command;
        EXPECT_EQ(outcome.out.rfind("Usage: tavrel-cli " + command, 0), 0u) << outcome.out;
        EXPECT_TRUE(outcome.err.empty());
    }
    EXPECT_EQ(run({"--help"}).status, 0);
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
