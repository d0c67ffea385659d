// tessaly-cli cookies: the cookies of a user's folders, of one index file and
// of one cookie file, every format, what cannot be read, and an output that
// is never a file read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/ie_profile.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"
#include "support/test_images.h"

namespace tessaly {
namespace {

using test::RunCli;
using test::TempDir;

// Splits text into rows at each newline and each row into cells at every tab, keeping empty cells:
// "a\t\tb" gives {"a", "", "b"}, and a trailing tab gives an empty last cell. A final newline adds
// no empty row, as getline stops there.
std::vector<std::vector<std::string>> TsvRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::size_t at = 0;
        // Each pass takes the text from at up to the next tab, then moves at past that tab; the
        // text after the last tab is pushed once the loop ends.
        for (std::size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1) {
            cells.push_back(line.substr(at, tab - at));
        }
        cells.push_back(line.substr(at));
        rows.push_back(std::move(cells));
    }
    return rows;
}

// A row in short: the cookie file below the profile, the cookie's name,
// host and path, flag names, named, the record's user, and whether it is
// damaged.
struct Got {
    std::string file;
    std::string name;
    std::string where;
    std::string flags;
    std::string named;
    std::string user;
    // True when the damage column holds any text.
    bool damaged;
    // Field-by-field equality lets EXPECT_EQ compare whole vectors of rows; the operator<< below
    // prints a row when they differ.
    bool operator==(const Got&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Got& g) {
    return out << g.file << " " << g.name << " " << g.where << " [" << g.flags
               << "] named=" << g.named << " user=" << g.user << " damaged=" << g.damaged;
}

// Checks the header row exactly, then that each later row has 16 cells and a file starting with
// base, and keeps columns 0 (less base), 2, 4 and 5 joined, 7, 10, 14 and 15. A row of another
// width is reported and skipped, so the indexing never leaves the row.
std::vector<Got> Short(const std::string& tsv, const std::string& base) {
    const auto rows = TsvRows(tsv);
    std::vector<Got> got;
    EXPECT_FALSE(rows.empty());
    // With no header to check, return before rows[0] is read.
    if (rows.empty()) return got;
    EXPECT_EQ(rows[0], (std::vector<std::string>{
                           "file", "offset", "name", "value", "host", "path", "flags", "flag_names",
                           "expiry_time", "creation_time", "named", "index_file", "record_offset",
                           "record_status", "user", "damage"}));
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const auto& r = rows[i];
        EXPECT_EQ(r.size(), 16u);
        if (r.size() != 16) continue;
        EXPECT_EQ(r[0].substr(0, base.size()), base);
        got.push_back(
            {r[0].substr(base.size()), r[2], r[4] + r[5], r[7], r[10], r[14], !r[15].empty()});
    }
    return got;
}

class CliCookies : public ::testing::Test {
  protected:
    // Each test gets a fresh profile in its own folder; dir_ is built before SetUp runs.
    void SetUp() override { test::WriteIeProfile(dir_.path()); }
    // The trailing slash makes the files Short keeps relative, such as Cookies/index.dat.
    std::string base() const { return dir_.path() + "/"; }
    TempDir dir_;
};

TEST_F(CliCookies, AFolderGivesTheNamedCookiesThenTheUnnamedOnes) {
    const auto run = RunCli({"cookies", dir_.path()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Named rows come first, in the order their records give; the old.example file, named by no
    // record, comes last with named "no" and no user. The cut file yields its cookie with host and
    // path as far as they were read, "ol", and is marked damaged.
    EXPECT_EQ(Short(run.out, base()),
              (std::vector<Got>{
                  {"Cookies/john@www.example[1].txt", "SID", "www.example.com/",
                   "secure ie6 httponly", "yes", "john", false},
                  {"Cookies/john@www.example[1].txt", "prefs", "www.example.com/shop/", "ie6",
                   "yes", "john", false},
                  {"Cookies/john@cut.example[1].txt", "visited", "ol", "", "yes", "john", true},
                  {"Cookies/john@old.example[1].txt", "visited", "old.example.org/", "ie6", "no",
                   "", false},
              }));
    // A record naming an absent file is only a warning; the exit code stays 0.
    EXPECT_EQ(run.err, "Warning: " + base() +
                           "Cookies/john@ads.example[1].txt: missing: No such file or directory "
                           "(named by the record at offset 20736)\n");
    // The times as stored, in UTC; the record that names the file.
    const auto rows = TsvRows(run.out);
    // Row 0 is the header, so row 1 is the SID cookie.
    EXPECT_EQ(rows[1][8], "2019-03-21T00:00:00.0000000Z");
    EXPECT_EQ(rows[1][9], "2013-03-10T07:29:02.0000000Z");
    EXPECT_EQ(rows[1][11], base() + "Cookies/index.dat");
    EXPECT_EQ(rows[1][12], "20480");
    EXPECT_EQ(rows[1][13], "live");
    // Row 3 is the cut file's cookie; its damage text says where the file ends.
    EXPECT_EQ(rows[3][15], "cut: the file ends after its line 3, before its '*'");
}

TEST_F(CliCookies, OneIndexFileOrOneCookieFile) {
    const auto index = RunCli({"cookies", dir_.file("Cookies/index.dat")});
    EXPECT_EQ(index.exitCode, 0) << index.err;
    // The index file alone gives four rows, as many as the whole folder.
    EXPECT_EQ(Short(index.out, base()).size(), 4u);

    // A cookie file on its own: no index file, no record.
    const auto alone = RunCli({"cookies", dir_.file("Cookies/john@old.example[1].txt")});
    EXPECT_EQ(alone.exitCode, 0) << alone.err;
    EXPECT_EQ(alone.err, "");
    EXPECT_EQ(Short(alone.out, base()),
              (std::vector<Got>{{"Cookies/john@old.example[1].txt", "visited", "old.example.org/",
                                 "ie6", "", "", false}}));
    const auto row = TsvRows(alone.out)[1];
    // With no record, every column from named to damage is empty, where the folder's run gave
    // named "no" for the same file.
    for (const std::size_t empty : {10u, 11u, 12u, 13u, 14u, 15u}) EXPECT_EQ(row[empty], "");
}

TEST_F(CliCookies, EveryFormat) {
    const std::string file = dir_.file("Cookies/john@www.example[1].txt");
    struct Case {
        const char* format;
        std::vector<std::string> says;
    };
    // Each format is checked only for the pieces listed, anywhere in its output. The csv piece
    // starts at "txt,", the end of the file's path; flags 9217 print as secure ie6 httponly, and
    // the six record columns are empty where jsonl gives null. The bodyfile crtime 1362900542 is
    // 2013-03-10T07:29:02Z in Unix seconds, the creation time.
    for (const Case& c : {
             Case{
                 "csv",
                 {"file,offset,name,value,host,path,flags,flag_names,expiry_time,",
                  "txt,0,SID,a1b2c3,www.example.com,/,9217,secure ie6 httponly,2019-03-21T00:00:00."
                  "0000000Z,2013-03-10T07:29:02.0000000Z,,,,,,\r\n"}},
             Case{"jsonl",
                  {"{\"file\":\"" + file +
                   "\",\"offset\":0,\"name\":\"SID\",\"value\":\"a1b2c3\",\"host\":\"www.example."
                   "com\",\"path\":\"/\",\"flags\":9217,\"flag_names\":\"secure ie6 httponly\","
                   "\"expiry_time\":\"2019-03-21T00:00:00.0000000Z\",\"creation_time\":\"2013-03-"
                   "10T07:29:02.0000000Z\",\"named\":null,\"index_file\":null,\"record_offset\":"
                   "null,\"record_status\":null,\"user\":null,\"damage\":null}\n"}},
             // The creation time as crtime; the expiry has no place.
             Case{"bodyfile",
                  {"0|MSIE cookie: SID at www.example.com/ (" + file +
                       " offset 0)|0|0|0|0|0|0|0|0|1362900542\n",
                   "0|MSIE cookie: prefs at www.example.com/shop/ (" + file}},
             // A header may break after its underscore.
             Case{"html",
                  {"<title>Tessaly cookies: ", "<th>flag_<wbr>names</th>", "<td>a1b2c3</td>"}},
         }) {
        const auto run = RunCli({"cookies", file, "--format", c.format});
        EXPECT_EQ(run.exitCode, 0) << c.format << run.err;
        for (const std::string& says : c.says) {
            // On failure the whole output is shown, with the format and the missing piece.
            EXPECT_NE(run.out.find(says), std::string::npos) << c.format << ": " << says << "\n"
                                                             << run.out;
        }
    }
}

TEST_F(CliCookies, WhatCannotBeReadIsSaidAndTheRestIsRead) {
    // A named cookie file that is a link: not followed, and the read fails.
    ASSERT_EQ(::unlink(dir_.file("Cookies/john@cut.example[1].txt").c_str()), 0);
    ASSERT_EQ(::symlink(dir_.file("escape.txt").c_str(),
                        dir_.file("Cookies/john@cut.example[1].txt").c_str()),
              0);
    // A file called index.dat that is none.
    dir_.write("Other/index.dat", "GIF89a");
    const auto run = RunCli({"cookies", dir_.path()});
    // Exit 1 because some files could not be read, though the others still gave rows.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("Warning: " + base() +
                           "Cookies/john@cut.example[1].txt: unreadable: It is a symbolic link, "
                           "which is not followed (named by the record at offset "),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(base() + "Other/index.dat: not an MSIE cache file (signature "
                                    "\"GIF89a\")\n"),
              std::string::npos)
        << run.err;
    // Three rows: the linked file now gives none.
    EXPECT_EQ(Short(run.out, base()).size(), 3u);
    // The link's target is left as it was.
    EXPECT_EQ(dir_.read("escape.txt"), "outside the cache");

    // A missing path and a FIFO, each given alone, fail with no output and an error that starts
    // with the path.
    ASSERT_EQ(::mkfifo(dir_.file("fifo.txt").c_str(), 0644), 0);
    for (const std::string& path : {dir_.file("absent.txt"), dir_.file("fifo.txt")}) {
        const auto failed = RunCli({"cookies", path});
        EXPECT_EQ(failed.exitCode, 1);
        EXPECT_EQ(failed.out, "");
        EXPECT_EQ(failed.err.substr(0, path.size() + 2), path + ": ") << failed.err;
    }
    // No path, an unknown format, or two paths is a mistake in the command line: exit 2 and the
    // usage text.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"cookies"},
                                                 {"cookies", dir_.path(), "--format", "xml"},
                                                 {"cookies", dir_.path(), dir_.path()}}) {
        const auto bad = RunCli(args);
        EXPECT_EQ(bad.exitCode, 2);
        EXPECT_NE(bad.err.find("Usage: tessaly-cli cookies PATH"), std::string::npos) << bad.err;
    }
}

// The output is never a cookie file that is read: -o is refused before it is
// replaced, and a standard output appending to one gets nothing, not even the
// rows of the files read before it (it is read last, as no record names it).
TEST_F(CliCookies, TheOutputIsNeverAFileRead) {
    const std::string cookie = dir_.file("Cookies/john@old.example[1].txt");
    // Kept to show that neither refusal below changes the file.
    const std::string before = dir_.read("Cookies/john@old.example[1].txt");
    const std::string refusal =
        "Error: cannot write " + cookie + ": It is the file being read (" + cookie + ")\n";
    // Both the folder and its index file read the old.example file, so both must refuse it as the
    // output.
    for (const std::string& path : {dir_.path(), dir_.file("Cookies/index.dat")}) {
        const auto saved = RunCli({"cookies", path, "-o", cookie});
        EXPECT_EQ(saved.exitCode, 1);
        EXPECT_TRUE(saved.err.ends_with(refusal)) << saved.err;
        const auto appended = test::RunCliWritingTo({"cookies", path}, cookie, O_APPEND);
        EXPECT_EQ(appended.exitCode, 1);
        EXPECT_EQ(appended.err, "Error: cannot write standard output: It is the file being read (" +
                                    cookie + ")\n");
        EXPECT_EQ(dir_.read("Cookies/john@old.example[1].txt"), before);
    }
    // An output that is no file read is written: the four rows reach cookies.tsv.
    const auto saved = RunCli({"cookies", dir_.path(), "-o", dir_.file("cookies.tsv")});
    EXPECT_EQ(saved.exitCode, 0) << saved.err;
    EXPECT_EQ(Short(dir_.read("cookies.tsv"), base()).size(), 4u);
}

// The same folders inside a disk image give the same cookies, each file
// named by its evidence path; an evidence path reads one index file or one
// cookie file.
TEST_F(CliCookies, AnImageGivesWhatItsFoldersGive) {
    const test::TestImages& images = test::SharedTestImages();
    // The shared images may be absent; the test is then skipped with the reason.
    if (images.profile.empty()) GTEST_SKIP() << images.missing;
    // Evidence path prefix: the image, "#/", the profile's folder inside it, and a slash.
    const std::string inImage = images.profile + "#/" + std::string(test::kProfileInImage) + "/";
    const auto folder = RunCli({"cookies", dir_.path()});
    const auto image = RunCli({"cookies", images.profile});
    EXPECT_EQ(image.exitCode, 0) << image.err;
    // With their prefixes stripped, the image's rows equal the folder's, field by field.
    EXPECT_EQ(Short(image.out, inImage), Short(folder.out, base()));
    EXPECT_EQ(TsvRows(image.out)[1][11], inImage + "Cookies/index.dat");
    EXPECT_NE(image.err.find("Warning: " + inImage + "Cookies/john@ads.example[1].txt: missing"),
              std::string::npos)
        << image.err;

    for (const auto& [path, rows] : std::vector<std::pair<std::string, std::size_t>>{
             {"Cookies/index.dat", 4}, {"Cookies/john@old.example[1].txt", 1}}) {
        const auto one = RunCli({"cookies", inImage + path});
        EXPECT_EQ(one.exitCode, 0) << path << one.err;
        // One row more than the cookies, for the header.
        EXPECT_EQ(TsvRows(one.out).size(), rows + 1) << path << one.out;
    }
}

}  // namespace
}  // namespace tessaly
