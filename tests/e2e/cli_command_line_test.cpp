// The command line of every tessaly-cli command: the usual spellings of
// options and their values, one style of mistake, and words that are bytes
// rather than UTF-8.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/index_dat_writer.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace tessaly {
namespace {

using test::RunCli;
using test::TempDir;

// Joins the words with a space after each one, trailing space included, and is used only to label
// failures and traces. For example, {"find", "--null"} becomes "find --null ".
std::string Shown(const std::vector<std::string>& args) {
    std::string shown;
    for (const auto& arg : args) shown += arg + ' ';
    return shown;
}

// Every spelling of the same command line gives the same output.
TEST(CliCommandLine, OptionsTakeEveryUsualSpelling) {
    TempDir dir;
    dir.write("index.dat", test::BuildIndexDat(test::GenerateIndexDatEntries(30, 4)));
    // Holds the same bytes as index.dat, so "extract --count -- -dash.dat" must print the same
    // count as the canonical index.dat line. That works only if "--" makes a name starting with
    // '-' a file.
    dir.write("-dash.dat", test::BuildIndexDat(test::GenerateIndexDatEntries(30, 4)));
    struct Case {
        std::vector<std::string> canonical;
        std::vector<std::vector<std::string>> spellings;
    };
    // The "--format jsonl … --format csv" spelling has to match the csv line, so when an option is
    // repeated the last one counts.
    const Case cases[] = {
        {{"records", "index.dat", "--format", "csv"},
         {{"records", "index.dat", "--format=csv"},
          {"records", "--format=csv", "index.dat"},
          {"records", "--format", "jsonl", "index.dat", "--format", "csv"},
          {"records", "--format=csv", "--", "index.dat"}}},
        {{"extract", "index.dat", "--format", "html"},
         {{"extract", "--format=html", "index.dat"}, {"extract", "--format", "html", "index.dat"}}},
        {{"extract", "index.dat", "--count"},
         {{"extract", "--count", "index.dat"}, {"extract", "--count", "--", "-dash.dat"}}},
        {{"find", dir.path(), "--null"}, {{"find", "--null", dir.path()}}},
        {{"address", "launch", "http://a.example/"},
         {{"address", "--", "launch", "http://a.example/"}}},
    };
    for (const Case& c : cases) {
        test::CliSetup setup;
        // Each command runs from the temporary folder, so the relative names in the cases, such as
        // "index.dat", name its files.
        setup.folder = dir.path();
        const auto expected = RunCli(c.canonical, setup);
        ASSERT_EQ(expected.exitCode, 0) << Shown(c.canonical) << expected.err;
        // Needs non-empty output, so a spelling cannot pass just because both runs printed
        // nothing.
        ASSERT_NE(expected.out, "") << Shown(c.canonical);
        for (const auto& args : c.spellings) {
            const auto run = RunCli(args, setup);
            EXPECT_EQ(run.exitCode, 0) << Shown(args) << run.err;
            // Compares with a plain ==, so a mismatch reports only the command line and not two
            // whole outputs.
            EXPECT_TRUE(run.out == expected.out) << Shown(args);
        }
    }

    // -o OUT and -oOUT, with a name that is not UTF-8 and one that begins with '-'.
    test::CliSetup inDir;
    inDir.folder = dir.path();
    // The standard output of the plain records command is the reference. Each -o form below must
    // write exactly these bytes into its named file.
    const std::string records = RunCli({"records", "index.dat"}, inDir).out;
    // The second case attaches its value to -o and comes before the file. This checks that
    // "-oNAME" is split at the option letter wherever it appears.
    for (const auto& [args, name] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"records", "index.dat", "-o", "out\xff.tsv"}, "out\xff.tsv"},
             {{"records", "-oout\xfe.tsv", "index.dat"}, "out\xfe.tsv"},
             {{"records", "index.dat", "-o", "-out.tsv"}, "-out.tsv"}}) {
        const auto run = RunCli(args, inDir);
        EXPECT_EQ(run.exitCode, 0) << Shown(args) << run.err;
        EXPECT_TRUE(dir.read(name) == records) << Shown(args);
    }
}

// A mistake is one line that says it, then the command's usage; exit 2 and
// nothing on the standard output.
TEST(CliCommandLine, MistakesAreSaidOneWayForEveryCommand) {
    TempDir dir;
    // An index file with no entries gives every case a FILE that exists. So a missing file is
    // never the error being reported.
    dir.write("index.dat", test::BuildIndexDat({}));
    const std::string file = dir.file("index.dat");
    const std::string extract =
        "Usage: tessaly-cli extract FILE [--format plain|html] [-o OUT] [--count]\n";
    const std::string records =
        "Usage: tessaly-cli records PATH [--format tsv|csv|jsonl|bodyfile|html|sqlite|timesketch] "
        "[-o OUT] [--fragments] [--csv-raw] [--sources FILE]\n";
    const std::string find = "Usage: tessaly-cli find [ROOT] [--null] [--format tsv|jsonl]\n";
    const std::string address = "Usage: tessaly-cli address COMMAND ENTRY\n";
    const std::string carve =
        "Usage: tessaly-cli carve SOURCE [--format tsv|csv|jsonl|bodyfile|html|sqlite|timesketch] "
        "[-o OUT] [--all] [--csv-raw]\n";
    struct Case {
        std::vector<std::string> args;
        std::string err;  // exactly, or where the usage goes on: its first line
    };
    // Each case after a mistake expects the error line followed by the command's usage line. An
    // unknown command gets only its error and a pointer to --help, because there is no command
    // usage to show.
    const Case cases[] = {
        {{"extract", file, "--format"}, "Error: --format needs a value\n" + extract},
        {{"records", file, "--format"}, "Error: --format needs a value\n" + records},
        {{"records", file, "-o"}, "Error: -o needs a value\n" + records},
        {{"extract", file, "--format=xml"}, "Error: unknown format 'xml'\n" + extract},
        {{"records", file, "--format", "xml"}, "Error: unknown format 'xml'\n" + records},
        {{"extract", file, "--bogus"}, "Error: unexpected argument '--bogus'\n" + extract},
        {{"records", file, file}, "Error: unexpected argument '" + file + "'\n" + records},
        {{"find", "/a", "/b"}, "Error: unexpected argument '/b'\n" + find},
        {{"find", "--count"}, "Error: unexpected argument '--count'\n" + find},
        {{"find", "--format", "xml"}, "Error: unknown format 'xml'\n" + find},
        {{"find", "--null", "--format=tsv"},
         "Error: --null and --format do not go together\n" + find},
        {{"extract"}, "Error: no FILE given\n" + extract},
        {{"records", "--fragments"}, "Error: no PATH given\n" + records},
        {{"address", "launch"}, "Error: no ENTRY given\n" + address},
        {{"carve", "--all"}, "Error: no SOURCE given\n" + carve},
        {{"carve", file, "--format", "plain"}, "Error: unknown format 'plain'\n" + carve},
        {{"address", "--list", "launch"}, "Error: unexpected argument 'launch'\n" + address},
        {{"frobnicate", file}, "Error: unknown command 'frobnicate' (try --help)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Shown(c.args));
        const auto run = RunCli(c.args);
        // Every mistake exits with 2. The other commands' refusals of unreadable input exit with
        // 1.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        // Only the beginning of standard error is compared. For example, the records case must
        // start with "Error: -o needs a value\n" and the first usage line, and anything after that
        // may follow.
        EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
    }
}

// --help and -h anywhere among a command's words show its help on the
// standard output, whatever else the words hold.
TEST(CliCommandLine, HelpWinsOverEverythingElse) {
    // Each word list also holds something that is a mistake on its own: an unknown format, an
    // unknown option, or a second ROOT. Without the help option, each of these would exit with 2.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"records", "--format", "xml", "--help"},
          {"extract", "--bogus", "-h"},
          {"find", "a", "b", "--help"}}) {
        const auto run = RunCli(args);
        EXPECT_EQ(run.exitCode, 0) << Shown(args);
        // The help must be the named command's own usage. For example, the third case must start
        // with "Usage: tessaly-cli find ".
        EXPECT_TRUE(run.out.starts_with("Usage: tessaly-cli " + args[0] + " ")) << run.out;
        // The invalid words produce no error line at all when help is asked for.
        EXPECT_EQ(run.err, "") << Shown(args);
    }
}

}  // namespace
}  // namespace tessaly
