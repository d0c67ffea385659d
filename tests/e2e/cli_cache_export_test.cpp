// tessaly-cli cache-export: a user's cache copied out by site with its
// manifest, hostile names and links, an export folder that already holds
// files and links, and the ways it fails.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/ie_profile.h"
#include "support/index_dat_writer.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"
#include "support/test_images.h"
#include "support/tree_listing.h"

namespace tessaly {
namespace {

namespace fs = std::filesystem;
using test::RunCli;
using test::TempDir;

// The cells of each row of a CSV (RFC 4180; no line break inside a cell).
std::vector<std::vector<std::string>> CsvRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> cells(1);
        bool quoted = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"') {
                cells.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = !quoted;
            } else if (c == ',' && !quoted) {
                cells.emplace_back();
            } else {
                cells.back() += c;
            }
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

class CliCacheExport : public ::testing::Test {
  protected:
    void SetUp() override { test::WriteIeProfile(dir_.file("profile")); }
    std::string profile() const { return dir_.file("profile"); }
    std::string cacheIndex() const { return dir_.file("profile/Content.IE5/index.dat"); }
    TempDir dir_;
};

TEST_F(CliCacheExport, CopiesEachFoundFileBySiteWithAManifest) {
    const auto run = RunCli({"cache-export", profile(), "-o", dir_.file("out")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              "4 copied, 1 missing, 3 not looked up (unsafe names), 0 not copied; "
              "manifest: " +
                  dir_.file("out/manifest.csv") + "\n");
    EXPECT_EQ(
        test::TreeListing(dir_.file("out")),
        (std::vector<std::string>{"ads.example.biz", "ads.example.biz/banner.gif", "manifest.csv",
                                  "www.example.com", "www.example.com/index.htm",
                                  "www.example.com/logo.gif", "www.example.com/old.htm"}));
    EXPECT_EQ(dir_.read("out/www.example.com/logo.gif"),
              dir_.read("profile/Content.IE5/" + std::string(test::kIndexDatCacheFolders[1]) +
                        "/logo[1].gif"));
    // Nothing escapes: the hostile names reach no file.
    EXPECT_FALSE(fs::exists(dir_.file("out/escape.txt")));

    struct stat st {};
    ASSERT_EQ(::stat(dir_.file("out/www.example.com/index.htm").c_str(), &st), 0);
    EXPECT_EQ(st.st_atim.tv_sec, 1362900542);  // kProfileAccessed
    EXPECT_EQ(st.st_mtim.tv_sec, 1362900309);  // kProfileModified

    const auto rows = CsvRows(dir_.read("out/manifest.csv"));
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[0],
              (std::vector<std::string>{"url", "index_file", "record_offset", "original",
                                        "exported", "state", "size", "sha256", "claimed_type",
                                        "sniffed_type", "type_check", "problem"}));
    // url, exported, state, type_check and problem of each row, in file order.
    std::vector<std::vector<std::string>> got;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 12u) << i;
        EXPECT_EQ(rows[i][1], cacheIndex());
        got.push_back({rows[i][0], rows[i][4], rows[i][5], rows[i][10], rows[i][11]});
    }
    const std::string longUrl = "http://evil.example/long";
    EXPECT_EQ(
        got,
        (std::vector<std::vector<std::string>>{
            {"http://www.example.com/", "www.example.com/index.htm", "found", "match", ""},
            {"http://www.example.com/logo.gif", "www.example.com/logo.gif", "found", "match", ""},
            {"http://cdn.example.net/app.js", "", "missing", "",
             "missing: No such file or directory"},
            {"http://ads.example.biz/banner.gif", "ads.example.biz/banner.gif", "found", "mismatch",
             ""},
            {"http://www.example.com/old.htm", "www.example.com/old.htm", "found", "match", ""},
            {"http://evil.example/escape", "", "unsafe name", "",
             "unsafe name: a name with a separator, ':' or NUL in it"},
            {"http://evil.example/con", "", "unsafe name", "",
             "unsafe name: a device name of Windows"},
            {longUrl, "", "unsafe name", "", "unsafe name: a name longer than file systems allow"},
        }));
    EXPECT_EQ(rows[4][8], "image/gif");
    // The page's size and SHA-256 (as sha256sum gives it).
    EXPECT_EQ(rows[1][6], "50");
    EXPECT_EQ(rows[1][7], "c2c3694445378239bdfc347381b00810ab01ad67b3d3f4d91da414a75081d812");
}

// A second export into the same folder replaces nothing, and links planted
// there are never written through.
TEST_F(CliCacheExport, NothingInTheFolderIsReplacedOrFollowed) {
    dir_.write("elsewhere/keep.htm", "keep");
    dir_.write("out/www.example.com/index.htm", "older export");
    ASSERT_EQ(::symlink(dir_.file("elsewhere").c_str(), dir_.file("out/ads.example.biz").c_str()),
              0);
    ASSERT_EQ(::symlink(dir_.file("elsewhere/keep.htm").c_str(),
                        dir_.file("out/www.example.com/logo.gif").c_str()),
              0);
    ASSERT_EQ(
        ::symlink(dir_.file("elsewhere/gone.csv").c_str(), dir_.file("out/manifest.csv").c_str()),
        0);
    const auto run = RunCli({"cache-export", cacheIndex(), "-o", dir_.file("out")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(
        test::TreeListing(dir_.file("out")),
        (std::vector<std::string>{"ads.example.biz -> link", "ads.example.biz_2",
                                  "ads.example.biz_2/banner.gif", "manifest.csv -> link",
                                  "manifest_2.csv", "www.example.com", "www.example.com/index.htm",
                                  "www.example.com/index_2.htm", "www.example.com/logo.gif -> link",
                                  "www.example.com/logo_2.gif", "www.example.com/old.htm"}));
    EXPECT_EQ(dir_.read("out/www.example.com/index.htm"), "older export");
    EXPECT_EQ(test::TreeListing(dir_.file("elsewhere")), std::vector<std::string>{"keep.htm"});
    EXPECT_EQ(dir_.read("elsewhere/keep.htm"), "keep");
    EXPECT_NE(run.out.find("manifest: " + dir_.file("out/manifest_2.csv")), std::string::npos);
}

TEST_F(CliCacheExport, FailuresAreSaidWithTheirReasons) {
    // A cached file that is a link is not followed: not copied, exit 1.
    const std::string page =
        "profile/Content.IE5/" + std::string(test::kIndexDatCacheFolders[0]) + "/index[1].htm";
    ASSERT_EQ(::unlink(dir_.file(page).c_str()), 0);
    ASSERT_EQ(::symlink(dir_.file("profile/escape.txt").c_str(), dir_.file(page).c_str()), 0);
    const auto linked = RunCli({"cache-export", cacheIndex(), "-o", dir_.file("out")});
    EXPECT_EQ(linked.exitCode, 1);
    EXPECT_EQ(linked.err, "Error: cannot copy " + dir_.file(page) +
                              ": unreadable: It is a symbolic link, which is not followed\n");
    EXPECT_NE(linked.out.find("3 copied, 1 missing, 3 not looked up (unsafe names), 1 not copied"),
              std::string::npos)
        << linked.out;

    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string err;
    };
    dir_.write("file", "x");
    ASSERT_EQ(::symlink(dir_.file("profile/Content.IE5").c_str(), dir_.file("cache").c_str()), 0);
    for (const Case& c : {
             // Nothing is made for a file that is no index file.
             Case{{"cache-export", dir_.file("profile/absent.dat"), "-o", dir_.file("out2")},
                  1,
                  dir_.file("profile/absent.dat") + ": No such file or directory\n"},
             Case{{"cache-export", dir_.file("file"), "-o", dir_.file("out2")},
                  1,
                  dir_.file("file") + ": not an MSIE cache file (signature \"x\")\n"},
             // Inside what is read: nothing is made there.
             Case{{"cache-export", profile(), "-o", dir_.file("profile/export")},
                  1,
                  "Error: cannot write " + dir_.file("profile/export") +
                      ": it lies inside the folder being read (" + profile() + ")\n"},
             // Inside it by another name.
             Case{{"cache-export", cacheIndex(), "-o", dir_.file("cache/x")},
                  1,
                  "Error: cannot write " + dir_.file("cache/x") +
                      ": it lies inside the folder being read (" + profile() + "/Content.IE5)\n"},
             Case{{"cache-export", cacheIndex(), "-o", dir_.file("file")},
                  1,
                  "Error: cannot write " + dir_.file("file") + ": Not a directory\n"},
             Case{{"cache-export", cacheIndex()}, 2, "Error: no -o DIR given\n"},
         }) {
        const auto run = RunCli(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args[1];
        EXPECT_TRUE(run.err.starts_with(c.err)) << run.err;
    }
    EXPECT_FALSE(fs::exists(dir_.file("profile/export")));
    EXPECT_FALSE(fs::exists(dir_.file("out2")));
    EXPECT_FALSE(fs::exists(dir_.file("cache/x")));
}

// The same folders inside a disk image are copied out as from the folder:
// the same files, and a manifest whose rows differ only where the index
// file lies (its evidence path). The device name no FAT holds is missing
// there as well, unlooked-up all the same.
TEST_F(CliCacheExport, AnImageIsExportedAsItsFolders) {
    const test::TestImages& images = test::SharedTestImages();
    if (images.profile.empty()) GTEST_SKIP() << images.missing;
    const std::string inImage = images.profile + "#/" + std::string(test::kProfileInImage) + "/";
    const auto folder = RunCli({"cache-export", profile(), "-o", dir_.file("from-folder")});
    EXPECT_EQ(folder.exitCode, 0) << folder.err;
    for (const std::string& source : {images.profile, inImage + "Content.IE5/index.dat"}) {
        SCOPED_TRACE(source);
        const std::string name = "from-image" + std::to_string(source.size());
        const std::string out = dir_.file(name);
        const auto image = RunCli({"cache-export", source, "-o", out});
        EXPECT_EQ(image.exitCode, 0) << image.err;
        EXPECT_EQ(image.out,
                  "4 copied, 1 missing, 3 not looked up (unsafe names), 0 not copied; "
                  "manifest: " +
                      out + "/manifest.csv\n");
        EXPECT_EQ(test::TreeListing(out), test::TreeListing(dir_.file("from-folder")));
        EXPECT_EQ(dir_.read(name + "/ads.example.biz/banner.gif"),
                  dir_.read("from-folder/ads.example.biz/banner.gif"));
        auto rows = CsvRows(dir_.read(name + "/manifest.csv"));
        auto expected = CsvRows(dir_.read("from-folder/manifest.csv"));
        ASSERT_EQ(rows.size(), expected.size());
        for (std::size_t i = 1; i < rows.size(); ++i) {
            ASSERT_EQ(rows[i].size(), 12u);
            EXPECT_EQ(rows[i][1], inImage + "Content.IE5/index.dat");
            rows[i][1] = expected[i][1];
            // Where a missing file was looked for is said in the image's words.
            if (rows[i][5] == "missing") rows[i][11] = expected[i][11];
        }
        EXPECT_EQ(rows, expected);
    }
}

}  // namespace
}  // namespace tessaly
