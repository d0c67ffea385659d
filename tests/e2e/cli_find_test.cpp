/*
 * Runs tessaly-cli find on temporary folders and checks what it prints: one line per file found,
 * with its full path, a tab and its size in KiB to two decimals, in the order found. It also
 * covers a root that is no folder, names holding odd bytes, and two roots given at once.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace tessaly {
namespace {

using test::RunCli;
using test::TempDir;

TEST(CliFind, PrintsLocationTabSizeInDiscoveryOrder) {
    TempDir dir;
    // The rows expected below leave out INDEX.DAT, the .jfm file and the .cache folder.
    dir.write("index.dat", std::string(32768, 'x'));
    dir.write("INDEX.DAT", "not listed");
    dir.write("sub/oldindex.dat", std::string(1536, 'x'));
    dir.write("sub/deeper/Index.dat", std::string(1152, 'x'));
    dir.write("sub/deeper/webcachev01.DAT", std::string(2048, 'x'));
    dir.write("sub/deeper/WebCacheV01.jfm", "not listed");
    dir.write(".cache/index.dat", "not entered");

    const std::filesystem::path cliFolder = std::filesystem::path(TESSALY_CLI_PATH).parent_path();
    const bool hadSettings = std::filesystem::exists(cliFolder / "Tessaly.ini");
    // Whether these files exist beside the CLI is noted first, so the test checks only that the
    // runs create neither.
    const bool hadLog = std::filesystem::exists(cliFolder / "applog.log");

    // Sizes are bytes over 1024 at two decimals: 32768 gives 32.00, 1536 gives 1.50, and 1152,
    // which is 1.125, gives 1.13.
    const std::string expected = dir.file("index.dat") + "\t32.00\n" +
                                 dir.file("sub/oldindex.dat") + "\t1.50\n" +
                                 dir.file("sub/deeper/Index.dat") + "\t1.13\n" +
                                 dir.file("sub/deeper/webcachev01.DAT") + "\t2.00\n";
    // A root with a trailing slash gives the same paths, with no doubled slash.
    for (const std::string& root : {dir.path(), dir.path() + "/"}) {
        const auto run = RunCli({"find", root});
        EXPECT_EQ(run.exitCode, 0) << root;
        EXPECT_EQ(run.out, expected) << root;
        EXPECT_EQ(run.err, "") << root;
    }
    EXPECT_EQ(std::filesystem::exists(cliFolder / "Tessaly.ini"), hadSettings);
    EXPECT_EQ(std::filesystem::exists(cliFolder / "applog.log"), hadLog);
}

// A root that is no folder was once taken as an empty one (exit 0, not a
// word): it is a failure that names the root and the reason.
TEST(CliFind, RootThatIsNoFolderIsAFailureNamingIt) {
    TempDir dir;
    dir.write("index.dat", "x");
    const std::pair<std::string, std::string> cases[] = {
        {dir.file("missing"), "No such file or directory"},
        {dir.file("index.dat"), "Not a directory"},
    };
    for (const auto& [root, reason] : cases) {
        const auto run = RunCli({"find", root});
        EXPECT_EQ(run.exitCode, 1) << root;
        EXPECT_EQ(run.out, "") << root;
        EXPECT_EQ(run.err, "Error: cannot search " + root + ": " + reason + "\n") << root;
    }
}

TEST(CliFind, NamesArePrintedByteForByte) {
    TempDir dir;
    // Names holding a newline, a tab and bytes that are not UTF-8.
    const std::vector<std::string> names{"new\nline-index.dat", "tab\tindex.dat",
                                         "\xff\xfe-index.dat"};
    for (const std::string& name : names) dir.write(name, "");

    const auto run = RunCli({"find", dir.path()});
    EXPECT_EQ(run.exitCode, 0);
    std::size_t total = 0;
    for (const std::string& name : names) {
        const std::string line = dir.file(name) + "\t0.00\n";
        EXPECT_NE(run.out.find(line), std::string::npos) << name;
        total += line.size();
    }
    // Equal lengths show nothing else was printed: no quoting or escaping.
    EXPECT_EQ(run.out.size(), total);
}

TEST(CliFind, MoreThanOneRootIsAUsageError) {
    const auto run = RunCli({"find", "/a", "/b"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    // The usage text names the command's one optional root.
    EXPECT_NE(run.err.find("find [ROOT]"), std::string::npos);
}

}  // namespace
}  // namespace tessaly
