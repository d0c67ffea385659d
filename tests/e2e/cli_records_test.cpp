// tessaly-cli records: exit codes and messages, folder mode in walk order,
// every format's escaping end to end, and an output that never replaces what
// is read or a device.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/records/records_reader.h"
#include "support/index_dat_writer.h"
#include "support/record_collector.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"
#include "support/webcache_samples.h"

namespace tessaly {
namespace {

using test::RunCli;
using test::TempDir;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string Field(const std::string& line, std::size_t index) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < index; ++i) at = line.find('\t', at) + 1;
    return line.substr(at, line.find('\t', at) - at);
}

TEST(CliRecords, OneFileGivesAHeaderAndARowPerRecordInFileOrder) {
    TempDir dir;
    const std::string bytes = test::BuildIndexDat(test::GenerateIndexDatEntries(300, 11), {2, 11});
    dir.write("index.dat", bytes);
    const auto read = test::ReadAll(bytes);
    const auto run = RunCli({"records", dir.file("index.dat")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const auto lines = Lines(run.out);
    ASSERT_EQ(lines.size(), read.records.size() + 1);
    EXPECT_TRUE(lines[0].starts_with("file\toffset\ttype\tstatus\t"));
    for (std::size_t i = 0; i < read.records.size(); ++i) {
        EXPECT_EQ(Field(lines[i + 1], 0), dir.file("index.dat"));
        EXPECT_EQ(Field(lines[i + 1], 1), std::to_string(read.records[i].offset));
    }
    EXPECT_EQ(dir.read("index.dat"), bytes);
}

TEST(CliRecords, FailuresAndBadUsage) {
    TempDir dir;
    dir.write("gif.dat", "GIF89a\x01");
    dir.write("signature.dat", test::BuildIndexDat({}).substr(0, 28));
    ASSERT_EQ(::mkfifo(dir.file("fifo.dat").c_str(), 0644), 0);
    struct Case {
        std::string path;
        std::string err;
    };
    // Nothing is written, no header nor page head, and -o leaves OUT as it was.
    dir.write("out.txt", "old");
    for (const Case& c :
         {Case{dir.file("gif.dat"), "not an MSIE cache file (signature \"GIF89a\\x01\")"},
          Case{dir.file("signature.dat"), "not readable as an index file (header cut at 28 bytes)"},
          Case{dir.file("absent.dat"), "No such file or directory"},
          Case{dir.file("fifo.dat"), "Not a regular file"}}) {
        for (const char* format : {"tsv", "html", "jsonl"}) {
            SCOPED_TRACE(c.path + " " + format);
            const auto run = RunCli({"records", c.path, "--format", format});
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.err, c.path + ": " + c.err + "\n");
            EXPECT_EQ(run.out, "");
            const auto saved =
                RunCli({"records", c.path, "--format", format, "-o", dir.file("out.txt")});
            EXPECT_EQ(saved.exitCode, 1);
            EXPECT_EQ(saved.err, c.path + ": " + c.err + "\n");
            EXPECT_EQ(dir.read("out.txt"), "old");
        }
    }
    dir.write("index.dat", test::BuildIndexDat({}));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"records"},
          {"records", dir.file("index.dat"), "--format", "xml"},
          {"records", dir.file("index.dat"), "--format"},
          {"records", dir.file("index.dat"), "--bogus"},
          {"records", dir.file("index.dat"), "-o"},
          {"records", dir.file("index.dat"), dir.file("index.dat")}}) {
        const auto bad = RunCli(args);
        EXPECT_EQ(bad.exitCode, 2) << args.size();
        EXPECT_NE(bad.err.find("Usage: tessaly-cli records PATH"), std::string::npos);
        EXPECT_EQ(bad.out, "");
    }
    const auto help = RunCli({"records", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* says : {"last accessed", "last modified", "last visited", "visited (UTC)",
                             "local time", "expiry_time in version 5.2 files"}) {
        EXPECT_NE(help.out.find(says), std::string::npos) << says;
    }
}

// Damage to the file's own structure is warned about on standard error; the
// records are all written and the read counts as a success.
TEST(CliRecords, BrokenChainIsAWarning) {
    TempDir dir;
    test::IndexDatOptions looping;
    looping.hashChainLoop = true;
    const std::string bytes =
        test::BuildIndexDat(test::GenerateIndexDatEntries(40, 9), {}, looping);
    dir.write("index.dat", bytes);
    const auto run = RunCli({"records", dir.file("index.dat")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "Warning: " + dir.file("index.dat") +
                           ": the hash table chain leads from offset 16384 to offset 16384, back "
                           "to a table already read (a loop)\n");
    EXPECT_EQ(Lines(run.out).size(), test::ReadAll(bytes).records.size() + 1);
}

// A file that another program grows or cuts while it is read: the rows read
// are written, the change is said, and the exit status is 1. The output
// goes into a pipe the test empties only once it has changed the file, so
// the read is still going on then.
TEST(CliRecords, FileThatChangesSizeWhileReadIsReported) {
    TempDir dir;
    const std::string bytes = test::BuildIndexDat(test::GenerateIndexDatEntries(6000, 4));
    for (const std::uint64_t later : {std::uint64_t{0x8000}, bytes.size() + 0x4000}) {
        dir.write("index.dat", bytes);
        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        test::CliRun run;
        std::thread cli([&] {
            test::CliSetup setup;
            setup.stdoutFd = pipe[1];
            run = RunCli({"records", dir.file("index.dat")}, setup);
            ::close(pipe[1]);
        });
        std::string out(1, '\0');
        const bool started = ::read(pipe[0], out.data(), 1) == 1;
        const bool changed =
            ::truncate(dir.file("index.dat").c_str(), static_cast<off_t>(later)) == 0;
        char buf[65536];
        for (ssize_t n; (n = ::read(pipe[0], buf, sizeof buf)) > 0;) out.append(buf, n);
        cli.join();
        ::close(pipe[0]);
        ASSERT_TRUE(started && changed);
        EXPECT_EQ(run.exitCode, 1) << later;
        EXPECT_EQ(run.err, dir.file("index.dat") +
                               " changed size while being read: " + std::to_string(bytes.size()) +
                               " -> " + std::to_string(later) + " bytes\n");
        EXPECT_GT(Lines(out).size(), 1u);
        EXPECT_GT(out.size(), std::size_t{1} << 20);  // far more than the pipe holds
    }
}

// A folder is walked as find walks it; a file that is no cache file is named
// and the others are still read.
TEST(CliRecords, FolderIsReadInWalkOrderIntoOneOutput) {
    TempDir dir;
    dir.write("a/index.dat", test::BuildIndexDat(test::GenerateIndexDatEntries(20, 1)));
    dir.write("b/c/index.dat", test::BuildIndexDat(test::GenerateIndexDatEntries(30, 2)));
    dir.write("b/index.dat", "hello");
    dir.write("b/notes.txt", "not an index file");
    dir.write(".hidden/index.dat", test::BuildIndexDat(test::GenerateIndexDatEntries(5, 3)));
    std::vector<std::string> walked;
    for (const auto& line : Lines(RunCli({"find", dir.path()}).out)) {
        walked.push_back(line.substr(0, line.find('\t')));
    }
    ASSERT_EQ(walked.size(), 3u);

    const auto run = RunCli({"records", dir.path()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err,
              dir.file("b/index.dat") + ": not an MSIE cache file (signature \"hello\")\n");
    std::vector<std::string> files;
    const auto lines = Lines(run.out);
    ASSERT_GT(lines.size(), 40u);
    EXPECT_TRUE(lines[0].starts_with("file\t"));
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string file = Field(lines[i], 0);
        if (files.empty() || files.back() != file) files.push_back(file);
    }
    std::vector<std::string> read;
    for (const auto& w : walked) {
        if (w != dir.file("b/index.dat")) read.push_back(w);
    }
    EXPECT_EQ(files, read);

    dir.write("b/index.dat", test::BuildIndexDat({}));
    EXPECT_EQ(RunCli({"records", dir.path()}).exitCode, 0);
    // A folder without index files is no failure: the header alone.
    std::filesystem::create_directories(dir.file("empty"));
    const auto empty = RunCli({"records", dir.file("empty")});
    EXPECT_EQ(empty.exitCode, 0) << empty.err;
    EXPECT_TRUE(empty.out.starts_with("file\toffset\t")) << empty.out;
    EXPECT_EQ(Lines(empty.out).size(), 1u);
}

// A WebCache database is read by its content, beside index files: the clean
// sample whole, the dirty one with its damage said and the exit status 1, a
// file named like one that is none, a folder holding both kinds.
TEST(CliRecords, WebCacheDatabasesBesideIndexFiles) {
    const std::string clean = test::WebCacheSample("clean");
    const std::string dirty = test::WebCacheSample("dirty");
    if (clean.empty() || dirty.empty()) GTEST_SKIP() << "the WebCache samples are missing";

    const auto whole = RunCli({"records", clean});
    EXPECT_EQ(whole.exitCode, 0) << whole.err;
    EXPECT_EQ(whole.err, "");
    const auto rows = Lines(whole.out);
    ASSERT_EQ(rows.size(), 685u);
    EXPECT_NE(rows[0].find("\tcookie_name\tcookie_value\t"), std::string::npos);
    ASSERT_EQ(Field(rows[0], 23), "container");
    std::size_t history = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(Field(rows[i], 0), clean);
        EXPECT_EQ(Field(rows[i], 1), "");  // no offset
        if (Field(rows[i], 23) == "History") ++history;
    }
    EXPECT_EQ(history, 41u);

    const auto damaged = RunCli({"records", dirty, "--format", "jsonl"});
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_EQ(Lines(damaged.out).size(), 7586u);
    for (const std::string warning :
         {"database state: dirty shutdown (read as it lies, without replaying its logs)",
          "table Container_4: page 426: its entries point outside the page (written only in "
          "part); what it holds is left out, the rest of the table read"}) {
        EXPECT_NE(damaged.err.find("Warning: " + dirty + ": " + warning + "\n"), std::string::npos)
            << damaged.err;
    }

    TempDir dir;
    dir.write("Users/a/WebCache/WebCacheV01.dat", "GIF89a");
    const auto none = RunCli({"records", dir.file("Users/a/WebCache/WebCacheV01.dat")});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.err, dir.file("Users/a/WebCache/WebCacheV01.dat") + ": not an ESE database\n");

    // A folder: the index file and the database, each read by its kind.
    const std::string index = test::BuildIndexDat(test::GenerateIndexDatEntries(10, 4));
    std::filesystem::copy_file(clean, dir.file("Users/a/WebCache/WebCacheV01.dat"),
                               std::filesystem::copy_options::overwrite_existing);
    dir.write("Users/a/History/index.dat", index);
    const auto folder = RunCli({"records", dir.file("Users")});
    EXPECT_EQ(folder.exitCode, 0) << folder.err;
    std::map<std::string, std::size_t> perFile;
    for (const auto& line : Lines(folder.out)) ++perFile[Field(line, 0)];
    EXPECT_EQ(perFile[dir.file("Users/a/WebCache/WebCacheV01.dat")], 684u);
    EXPECT_EQ(perFile[dir.file("Users/a/History/index.dat")], test::ReadAll(index).records.size());
}

// Texts with what each format must escape, from the file to the output, and a
// path that is not UTF-8.
TEST(CliRecords, FormatsEscapeEndToEnd) {
    TempDir dir;
    test::IndexDatEntry e;
    e.location = "http://h/a\tb\nc\\d,\"e\x80\x01";
    e.lastAccessed = 130073741426616680;
    dir.write("bad\xff/index.dat", test::BuildIndexDat({e}));
    const std::string path = dir.file("bad\xff/index.dat");

    const auto tsv = RunCli({"records", path});
    ASSERT_EQ(tsv.exitCode, 0) << tsv.err;
    const auto tsvLines = Lines(tsv.out);
    ASSERT_EQ(tsvLines.size(), 2u);
    // The path's stray byte as \xff: every format writes UTF-8.
    EXPECT_EQ(Field(tsvLines[1], 0), dir.path() + "/bad\\xff/index.dat");
    EXPECT_EQ(Field(tsvLines[1], 6), "http://h/a\\tb\\nc\\\\d,\"e\xE2\x82\xAC\x01");

    const auto csv = RunCli({"records", path, "--format", "csv"});
    EXPECT_NE(csv.out.find(",\"http://h/a\tb\nc\\d,\"\"e\xE2\x82\xAC\x01\","), std::string::npos)
        << csv.out;
    EXPECT_TRUE(csv.out.ends_with("\r\n"));

    const auto json = RunCli({"records", path, "--format", "jsonl"});
    EXPECT_NE(json.out.find("\"file\":\"" + dir.path() + "/bad\\\\xff/index.dat\""),
              std::string::npos);
    EXPECT_NE(json.out.find("\"location\":\"http://h/a\\tb\\nc\\\\d,\\\"e\xE2\x82\xAC\\u0001\""),
              std::string::npos)
        << json.out;
    EXPECT_EQ(json.out.find('\xff'), std::string::npos);

    const auto body = RunCli({"records", path, "--format", "bodyfile"});
    const auto bodyLines = Lines(body.out);
    ASSERT_EQ(bodyLines.size(), 1u);
    EXPECT_EQ(std::count(bodyLines[0].begin(), bodyLines[0].end(), '|'), 10);
    EXPECT_TRUE(bodyLines[0].starts_with("0|MSIE cache URL live: http://h/a%09b%0Ac\\d,\"e"));
    EXPECT_TRUE(bodyLines[0].ends_with("|1362900542|0|1362900542|0"));
    for (const auto* run : {&tsv, &csv, &body}) {
        EXPECT_EQ(run->out.find('\xff'), std::string::npos) << run->out;
        EXPECT_NE(run->out.find("/bad\\xff/index.dat"), std::string::npos) << run->out;
    }
}

// CSV defends a cell a spreadsheet would run as a formula with a leading
// apostrophe; --csv-raw writes it as it is.
TEST(CliRecords, CsvDefendsFormulasUnlessRaw) {
    TempDir dir;
    test::IndexDatEntry e;
    e.location = "=cmd|' /C calc'!A0";
    dir.write("index.dat", test::BuildIndexDat({e}));
    struct Case {
        std::vector<std::string> args;
        std::string cell;
    };
    const Case cases[] = {
        {{"records", dir.file("index.dat"), "--format", "csv"}, ",'=cmd|' /C calc'!A0,"},
        {{"records", "--csv-raw", dir.file("index.dat"), "--format", "csv"},
         ",=cmd|' /C calc'!A0,"},
        {{"records", dir.file("index.dat"), "--csv-raw"}, "\t=cmd|' /C calc'!A0\t"},
    };
    for (const auto& c : cases) {
        const auto run = RunCli(c.args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find(c.cell), std::string::npos) << run.out;
    }
}

TEST(CliRecords, OutputFileNeverReplacesWhatIsReadOrADevice) {
    TempDir dir;
    const std::string bytes = test::BuildIndexDat(test::GenerateIndexDatEntries(50, 5));
    dir.write("ev/index.dat", bytes);
    const std::string input = dir.file("ev/index.dat");

    const auto saved = RunCli({"records", input, "-o", dir.file("out.tsv")});
    EXPECT_EQ(saved.exitCode, 0) << saved.err;
    EXPECT_EQ(saved.out, "");
    EXPECT_EQ(dir.read("out.tsv"), RunCli({"records", input}).out);

    struct Case {
        std::vector<std::string> args;
        std::string target;
        std::string reason;
    };
    const std::string beingRead = "It is the file being read (" + input + ")";
    std::vector<Case> cases{
        {{"records", input, "-o", input}, input, beingRead},
        {{"records", dir.file("ev"), "-o", input}, input, beingRead},
        {{"records", input, "-o", dir.path()}, dir.path(), "Is a directory"},
    };
    for (const Case& c : cases) {
        const auto run = RunCli(c.args);
        EXPECT_EQ(run.exitCode, 1) << c.target;
        EXPECT_EQ(run.err, "Error: cannot write " + c.target + ": " + c.reason + "\n");
    }
    // Standard output appended onto the evidence (`>>`), for a file and for a
    // folder holding it.
    for (const std::string& path : {input, dir.file("ev")}) {
        const int appended = ::open(input.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        ASSERT_GE(appended, 0);
        test::CliSetup setup;
        setup.stdoutFd = appended;
        const auto run = RunCli({"records", path}, setup);
        ::close(appended);
        EXPECT_EQ(run.exitCode, 1) << path;
        EXPECT_EQ(run.err, "Error: cannot write standard output: " + beingRead + "\n");
    }
    // A device of our own, never the system's (only root may make one), is
    // written in place, never replaced.
    const std::string device = dir.file("null.dev");
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        const auto run = RunCli({"records", input, "-o", device});
        EXPECT_EQ(run.exitCode, 0) << run.err;
    }
    EXPECT_EQ(dir.read("ev/index.dat"), bytes);
    struct stat st {};
    if (::stat(device.c_str(), &st) == 0) {
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
}

}  // namespace
}  // namespace tessaly
