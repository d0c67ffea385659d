// tessaly-cli tells the truth: every failure is said on stderr with the path
// and the system's reason and ends with exit 1 (2 for a mistake in the
// command line); it never writes over the file it reads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/index_dat_writer.h"
#include "support/loop_device.h"
#include "support/run_cli.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"

extern char** environ;

namespace tessaly {
namespace {

namespace fs = std::filesystem;
using test::RunCli;
using test::TempDir;

// A folder for `records` whose first file gives far more rows than any
// buffer holds, and whose next one is no index file: a records command that
// goes on reading after its output failed says so on the standard error.
void WriteRecordsTree(const TempDir& dir) {
    dir.write("records/index.dat", test::BuildIndexDat(test::GenerateIndexDatEntries(3000, 8)));
    dir.write("records/later/index.dat", "not an index file");
}

TEST(CliFailures, ExitCodesAndMessages) {
    TempDir dir;
    dir.write("a.dat", "http://a.example/");
    dir.write("-dash.dat", "http://dash.example/");
    dir.write("-tree/index.dat", "");
    const std::string a = dir.file("a.dat");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string out;  // exactly; "*" for any text beginning with "Usage: "
        std::string err;  // exactly; "*" for any text that is not empty
    };
    const Case cases[] = {
        // Help on every command, on standard output.
        {{"--help"}, 0, "*", ""},
        {{"find", "--help"}, 0, "*", ""},
        {{"find", "-h"}, 0, "*", ""},
        {{"extract", "--help"}, 0, "*", ""},
        {{"extract", a, "-h"}, 0, "*", ""},
        {{"address", "--help"}, 0, "*", ""},
        // Failures name the path and the reason.
        {{"find", dir.file("missing")},
         1,
         "",
         "Error: cannot search " + dir.file("missing") + ": No such file or directory\n"},
        {{"find", a}, 1, "", "Error: cannot search " + a + ": Not a directory\n"},
        {{"extract", dir.file("missing")},
         1,
         "",
         "Error: cannot read " + dir.file("missing") + ": No such file or directory\n"},
        {{"extract", dir.file("missing"), "--format", "html"},
         1,
         "",
         "Error: cannot read " + dir.file("missing") + ": No such file or directory\n"},
        {{"extract", dir.file("missing"), "--count"},
         1,
         "",
         "Error: cannot read " + dir.file("missing") + ": No such file or directory\n"},
        {{"extract", a, "-o", dir.file("missing/out.txt")},
         1,
         "",
         "Error: cannot write " + dir.file("missing/out.txt") + ": No such file or directory\n"},
        // Mistakes in the command line.
        {{"find", "--bogus"}, 2, "", "*"},
        {{"find", "/a", "/b"}, 2, "", "*"},
        {{"extract", "--", "--help"},
         1,
         "",
         "Error: cannot read --help: No such file or directory\n"},
        {{"extract"}, 2, "", "*"},
        {{"address", "launch"}, 2, "", "*"},
        {{"frobnicate"}, 2, "", "*"},
        // "--" ends the options: a name may then begin with '-'.
        {{"extract", "--count", "--", "-dash.dat"}, 0, "1\n", ""},
        {{"find", "--", "-tree"}, 0, "-tree/index.dat\t0.00\n", ""},
        {{"address", "--", "launch", "http://a.example/"}, 0, "http://a.example/\n", ""},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& arg : c.args) shown += arg + ' ';
        SCOPED_TRACE(shown);
        test::CliSetup setup;
        setup.folder = dir.path();
        const auto run = RunCli(c.args, setup);
        EXPECT_EQ(run.exitCode, c.exitCode);
        if (c.out == "*") {
            EXPECT_TRUE(run.out.starts_with("Usage: tessaly-cli ")) << run.out;
        } else {
            EXPECT_EQ(run.out, c.out);
        }
        if (c.err == "*") {
            EXPECT_NE(run.err, "");
        } else {
            EXPECT_EQ(run.err, c.err);
        }
    }
}

// The file being read is never the output: not by -o under any name, not
// by a shell's ">>" onto it.
TEST(CliFailures, NeverWritesOverTheFileBeingRead) {
    TempDir dir;
    const std::string evidence = dir.file("case/index.dat");
    const std::string bytes = test::BuildIndexDat(test::GenerateIndexDatEntries(20, 3));
    dir.write("case/index.dat", bytes);
    ASSERT_EQ(::link(evidence.c_str(), dir.file("hard.dat").c_str()), 0);
    ASSERT_EQ(::symlink(evidence.c_str(), dir.file("link.dat").c_str()), 0);

    for (const std::string& out : {evidence, dir.file("case/../case/index.dat"),
                                   dir.file("hard.dat"), dir.file("link.dat")}) {
        for (const char* format : {"plain", "html"}) {
            const auto run = RunCli({"extract", evidence, "--format", format, "-o", out});
            EXPECT_EQ(run.exitCode, 1) << out;
            EXPECT_EQ(run.err, "Error: cannot write " + out + ": It is the file being read (" +
                                   evidence + ")\n")
                << out;
        }
    }

    const int appended = ::open(evidence.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(appended, 0);
    test::CliSetup setup;
    setup.stdoutFd = appended;
    const auto run = RunCli({"extract", evidence}, setup);
    ::close(appended);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Error: cannot write standard output: It is the file being read (" +
                           evidence + ")\n");

    EXPECT_TRUE(dir.read("case/index.dat") == bytes);
    EXPECT_TRUE(fs::is_symlink(dir.file("link.dat")));
}

// Makes `image` a 2 MiB ext2 file system holding what the folder `from`
// holds; empty, or why it cannot.
std::string MakeExt2Image(const std::string& image, const std::string& from,
                          const std::string& log) {
    std::string tool;
    for (const char* candidate : {"/usr/sbin/mke2fs", "/sbin/mke2fs"}) {
        if (::access(candidate, X_OK) == 0) tool = candidate;
    }
    if (tool.empty()) return "mke2fs is not installed (Debian package e2fsprogs)";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const char* argv[] = {"mke2fs", "-q",         "-F",          "-t", "ext2",
                          "-d",     from.c_str(), image.c_str(), "2M", nullptr};
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, tool.c_str(), &actions, nullptr,
                                 const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (rc != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return "mke2fs could not make a file system (see " + log + ")";
    }
    return {};
}

// The evidence lies on a disk mounted read-only; that disk, reached through a
// block-device node, is never an output: not by -o in any command, not as the
// standard output, and a disk that holds no evidence neither. The disk is a
// loop device over an image file of the test's own, so a wrong write would
// harm only that file.
TEST(CliFailures, NeverWritesADisk) {
    TempDir dir;
    const std::string bytes = test::BuildIndexDat(test::GenerateIndexDatEntries(20, 3));
    dir.write("content/case/index.dat", bytes);
    dir.write("elsewhere.dat", bytes);
    const std::string image = dir.file("disk.img");
    if (const std::string why = MakeExt2Image(image, dir.file("content"), dir.file("mke2fs.log"));
        !why.empty()) {
        GTEST_SKIP() << why;
    }
    const std::string imageBytes = dir.read("disk.img");
    {
        test::LoopDevice loop(image, dir.file("disk"));
        fs::create_directories(dir.file("mnt"));
        if (!loop.mountReadOnly(dir.file("mnt"), "ext2")) GTEST_SKIP() << loop.why();
        const std::string node = loop.node();
        const std::string evidence = dir.file("mnt/case/index.dat");
        const std::string elsewhere = dir.file("elsewhere.dat");
        const std::string holds = "It is the disk that holds the file being read (";
        const std::string disk = "It is a block device (a disk); Tessaly never writes a disk";
        const std::string before = loop.bytes();

        const std::pair<std::vector<std::string>, std::string> toNode[] = {
            {{"records", evidence, "-o", node}, holds + evidence + ")"},
            {{"records", dir.file("mnt"), "-o", node}, holds + dir.file("mnt") + ")"},
            {{"records", elsewhere, "-o", node}, disk},
            {{"extract", evidence, "-o", node}, holds + evidence + ")"},
            {{"extract", elsewhere, "-o", node}, disk},
            {{"carve", evidence, "-o", node}, holds + evidence + ")"},
        };
        for (const auto& [args, reason] : toNode) {
            SCOPED_TRACE(args[0] + " " + args[1]);
            const auto run = RunCli(args);
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, "Error: cannot write " + node + ": " + reason + "\n");
        }
        const std::vector<std::string> toStdout[] = {{"records", evidence},
                                                     {"extract", evidence},
                                                     {"carve", evidence},
                                                     {"find", dir.file("mnt")}};
        for (const auto& args : toStdout) {
            SCOPED_TRACE(args[0] + " > disk");
            const auto run = test::RunCliWritingTo(args, node, 0);
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.err, "Error: cannot write standard output: " + disk + "\n");
        }
        EXPECT_TRUE(loop.bytes() == before);
        EXPECT_TRUE(dir.read("mnt/case/index.dat") == bytes);
    }
    // Unmounted and detached: the disk's image is as it was made.
    EXPECT_TRUE(dir.read("disk.img") == imageBytes);
}

// A full disk under the standard output or under -o: said, exit 1, and -o
// leaves nothing behind. Every command stops at once.
TEST(CliFailures, FullDisk) {
    TempDir dir;
    dir.write("index.dat", test::BuildIndexDat(test::GenerateIndexDatEntries(50, 9)));
    dir.write("tree/index.dat", "");
    WriteRecordsTree(dir);
    fs::create_directories(dir.file("disk"));
    test::SmallDisk disk(dir.file("disk"), 64);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here";
    ASSERT_TRUE(disk.fill());

    const std::vector<std::string> toStdout[] = {{"extract", dir.file("index.dat")},
                                                 {"extract", dir.file("index.dat"), "--count"},
                                                 {"find", dir.file("tree")},
                                                 {"records", dir.file("records")}};
    for (const auto& args : toStdout) {
        SCOPED_TRACE(args.front());
        const auto run = test::RunCliWritingTo(args, dir.file("disk/out.txt"), O_CREAT | O_TRUNC);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "Error: cannot write standard output: No space left on device\n");
    }
    const auto saved = RunCli({"extract", dir.file("index.dat"), "-o", dir.file("disk/r.txt")});
    EXPECT_EQ(saved.exitCode, 1);
    EXPECT_EQ(saved.err,
              "Error: cannot write " + dir.file("disk/r.txt") + ": No space left on device\n");
    EXPECT_FALSE(fs::exists(dir.file("disk/r.txt")));
}

// A folder the search could not list is named with the reason, the rest is
// still searched, and the exit code says it: 1. Run as an unprivileged user,
// so that even root's run meets the refusal.
TEST(CliFailures, FoldersThatCannotBeListedAreNamedAndFail) {
    TempDir dir;
    dir.write("open/index.dat", test::BuildIndexDat(test::GenerateIndexDatEntries(5, 2)));
    dir.write("locked/index.dat", "");
    dir.write("noread/deeper/index.dat", "");
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(dir.file("open").c_str(), 0755), 0);
    ASSERT_EQ(::chmod(dir.file("open/index.dat").c_str(), 0644), 0);
    ASSERT_EQ(::chmod(dir.file("locked").c_str(), 0), 0);
    ASSERT_EQ(::chmod(dir.file("noread").c_str(), 0311), 0);
    const std::vector<std::string> told{
        "Error: cannot list " + dir.file("locked") + ": Permission denied",
        "Error: cannot list " + dir.file("noread") + ": Permission denied"};
    for (const char* command : {"find", "records"}) {
        SCOPED_TRACE(command);
        test::CliSetup setup;
        setup.asNobody = true;
        const auto run = RunCli({command, dir.path()}, setup);
        if (run.exitCode == 125) GTEST_SKIP() << "cannot become an unprivileged user";
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.out.find(dir.file("open/index.dat") + "\t"), std::string::npos) << run.out;
        std::vector<std::string> lines;
        std::istringstream err(run.err);
        for (std::string line; std::getline(err, line);) lines.push_back(line);
        std::sort(lines.begin(), lines.end());
        EXPECT_EQ(lines, told);
    }
}

// Memory that runs out is said, naming what was being done, with exit 1
// (not an abort), and a save leaves OUT as it was with nothing beside it.
// Every request from a given size up fails: the start of a command needs none
// that large, its work does (the scan and the read take 1 MiB, the records'
// writer and the search's printer a little over 256 KiB).
TEST(CliFailures, OutOfMemoryIsSaidAndLeavesNothingBehind) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator must be the first library loaded";
#endif
    TempDir dir;
    std::string big = test::BuildIndexDat(test::GenerateIndexDatEntries(20, 3));
    big.resize(std::size_t{2} << 20, '\0');
    dir.write("case/index.dat", big);
    dir.write("out.txt", "old");
    const std::string file = dir.file("case/index.dat");
    struct Case {
        std::vector<std::string> args;
        std::string failsFrom;  // bytes
        int exitCode;
        std::string err;
    };
    const std::string kib256 = "262144", kib512 = "524288";
    const std::string reading = "Error: out of memory while reading " + file + "\n";
    const Case cases[] = {
        {{"--version"}, kib256, 0, ""},
        {{"extract", file, "--count"}, kib256, 1, reading},
        {{"extract", file, "-o", dir.file("out.txt")}, kib256, 1, reading},
        {{"records", file}, kib512, 1, reading},
        {{"records", dir.file("case"), "-o", dir.file("out.txt")}, kib512, 1, reading},
        {{"records", file}, kib256, 1, "Error: out of memory while writing standard output\n"},
        {{"records", file, "-o", dir.file("out.txt")},
         kib256,
         1,
         "Error: out of memory while writing " + dir.file("out.txt") + "\n"},
        {{"find", dir.file("case")},
         kib256,
         1,
         "Error: out of memory while searching " + dir.file("case") + "\n"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& arg : c.args) shown += arg + ' ';
        SCOPED_TRACE(shown + c.failsFrom);
        test::CliSetup setup;
        setup.environment = {std::string("LD_PRELOAD=") + TESSALY_FAIL_LARGE_NEW,
                             "TESSALY_FAIL_NEW_FROM=" + c.failsFrom};
        const auto run = RunCli(c.args, setup);
        EXPECT_EQ(run.signal, 0);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(dir.read("out.txt"), "old");
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"case", "out.txt"}));
    }
}

// Output into a FIFO: a reader must be there, or a clear error at once.
TEST(CliFailures, OutputIntoAFifoWithoutAReaderFailsAtOnce) {
    TempDir dir;
    dir.write("index.dat", "http://a.example/");
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0644), 0);
    const auto run = RunCli({"extract", dir.file("index.dat"), "-o", dir.file("fifo")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Error: cannot write " + dir.file("fifo") +
                           ": No process is reading from the FIFO\n");
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// `| head -1`: once the reader of the standard output has gone, the program
// stops at once and ends quietly by SIGPIPE, as every program in a pipeline
// does.
TEST(CliFailures, ReaderOfTheOutputGoneEndsQuietly) {
    TempDir dir;
    dir.write("index.dat", test::BuildIndexDat(test::GenerateIndexDatEntries(2000, 5)));
    dir.write("tree/index.dat", "");
    WriteRecordsTree(dir);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"extract", dir.file("index.dat")},
          {"find", dir.file("tree")},
          {"records", dir.file("records")}}) {
        int pipeFds[2];
        ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
        ::close(pipeFds[0]);
        test::CliSetup setup;
        setup.stdoutFd = pipeFds[1];
        const auto run = RunCli(args, setup);
        ::close(pipeFds[1]);
        EXPECT_EQ(run.signal, SIGPIPE) << args.front();
        EXPECT_EQ(run.err, "") << args.front();
    }
}

}  // namespace
}  // namespace tessaly
