// Copying cached files out: names made safe from URLs, one folder per site,
// numbered names instead of replacing anything, links planted in the export
// folder never followed, times from the record, and a failed copy removed.
#include "core/cache/cache_export.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "support/echo_hasher.h"
#include "support/failing_source.h"
#include "support/temp_dir.h"
#include "support/tree_listing.h"

namespace tessaly {
namespace {

namespace fs = std::filesystem;

// The first three tests call the naming and time helpers directly. The last two drive a
// CacheExporter built on an opened ExportFolder and a hasher, with Records made by CacheRecord and
// a FilesBeside that serves their bytes. exportRecord gives one ExportedFile row for each record
// that names a cache file, and nothing for a record that names none. A row holds the export path,
// the cache path, the record offset, the measured file and any problem. The filesystem tests check
// both the rows and the tree left in the export folder.
TEST(CacheExportNames, SafeNames) {
    // 300 a's plus ".html" is longer than kMaxExportName, so the expected name keeps the extension
    // and cuts the stem to kMaxExportName - 5 characters, the five being those of ".html".
    const std::string longName = std::string(300, 'a') + ".html";
    // Each pair is an input and the name expected. Spaces, '?', '&', separators, ':', NUL and
    // bytes above 0x7F become '_' while '=' and inner dots stay. Leading and trailing dots are
    // dropped, a name left empty or all dots becomes "_", and a device name of Windows gets a
    // leading '_'.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"index.html", "index.html"},
        {"a b?c=d&e", "a_b_c=d_e"},
        {"..", "_"},
        {"", "_"},
        {".htaccess", "htaccess"},
        {"name.", "name"},
        {"x/../y\\z:w", "x_.._y_z_w"},
        {"caf\xE9.htm", "caf_.htm"},
        {std::string("nul\0.txt", 8), "nul_.txt"},
        {"CON", "_CON"},
        {"lpt1.txt", "_lpt1.txt"},
        {longName, std::string(kMaxExportName - 5, 'a') + ".html"},
    };
    // Streaming the input after the check makes a failure name its case.
    for (const auto& [text, name] : cases) EXPECT_EQ(SafeName(text), name) << text;
}

TEST(CacheExportNames, SitesAndFilesOfUrls) {
    // The host is lowercased and user info is dropped. A port is joined with '_', and a host of
    // ".." becomes "_". With no host the scheme stands in, as "about" and "http" show, and an
    // empty URL gives "_".
    const std::vector<std::pair<std::string, std::string>> sites{
        {"http://WWW.Example.com/a/b.html", "www.example.com"},
        {"https://user:pw@host.example:8080/x", "host.example_8080"},
        {"http://../etc/passwd", "_"},
        {"about:blank", "about"},
        {"http:///path", "http"},
        {"", "_"},
    };
    for (const auto& [url, site] : sites) EXPECT_EQ(SiteFolderName(url), site) << url;

    struct File {
        std::string url, cacheFile, name;
    };
    // The name comes from the URL's last path segment with query and fragment cut. A segment
    // without an extension takes the cache file's, so "story" with "story[1].htm" gives
    // "story.htm", while "page.php" keeps its own. An empty path gives "index" plus the cache
    // file's extension, or "index" alone when there is no cache file.
    for (const File& f : {
             File{"http://h/dir/page.php?x=1#top", "page[1].htm", "page.php"},
             File{"http://h/news/story", "story[1].htm", "story.htm"},
             File{"http://h/", "index[1].html", "index.html"},
             File{"http://h", "", "index"},
             File{"http://h/a/..", "x[1]", "_"},
             File{"http://h/CON", "CON[1].htm", "_CON.htm"},
         }) {
        EXPECT_EQ(ExportFileName(f.url, f.cacheFile), f.name) << f.url;
    }
    // The '_' and the number go before the last extension, or at the end when there is none.
    EXPECT_EQ(NumberedName("index.html", 2), "index_2.html");
    EXPECT_EQ(NumberedName("README", 3), "README_3");
}

TEST(CacheExportNames, FileSystemTimesOfStoredTimes) {
    // FileTime counts 100-ns units since 1601: 130073741426616680 is 13007374142 s and 6616680
    // units. Less the 11644473600 s from 1601 to 1970, that is 1362900542 s and 661668000 ns.
    const StoredTime fileTime{TimeForm::FileTime, 130073741426616680, false};  // 2013-03-10
    const auto t = UnixTimeOf(fileTime);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->seconds, 1362900542);
    EXPECT_EQ(t->nanoseconds, 661668000u);
    // The third field marks a local time, and with its zone unknown no Unix time is given.
    EXPECT_FALSE(
        UnixTimeOf({TimeForm::FileTime, 130073741426616680, true}));  // local: zone unknown
    EXPECT_FALSE(UnixTimeOf({TimeForm::FileTime, 100, false}));       // before 1970
    // A default StoredTime gives no time either.
    EXPECT_FALSE(UnixTimeOf({}));
}

// Set as every record's primary time, with kModified as the secondary one; the last filesystem
// test reads them back as the exported file's atime and mtime.
constexpr std::uint64_t kAccessed = 130073741426616680;  // 2013-03-10T07:29:02.6616680Z
constexpr std::uint64_t kModified = 130073739099991434;  // 2013-03-10T07:25:09.9991434Z

// The location and the URL are both `url`, the cache file is folder/file, and the offset comes
// back in the row as recordOffset.
Record CacheRecord(std::string_view url, std::string_view folder, std::string_view file,
                   std::uint64_t offset) {
    Record r;
    r.offset = offset;
    r.location = url;
    r.url = url;
    r.cacheFolder = folder;
    r.cacheFile = file;
    r.primaryTime = {TimeForm::FileTime, kAccessed, false};
    r.secondaryTime = {TimeForm::FileTime, kModified, false};
    return r;
}

TEST(CacheExport, OneFolderPerSiteNothingReplacedNoLinkFollowed) {
    test::TempDir dir;
    dir.write("Content.IE5/index.dat", "");
    dir.write("Content.IE5/1AB2C3D4/page[1].htm", "page");
    dir.write("Content.IE5/1AB2C3D4/page[2].htm", "page again");
    dir.write("Content.IE5/E5F6G7H8/logo[1].gif", "GIF89a");
    dir.write("outside/secret.txt", "secret");
    // Planted in the export folder before the export: a link where the
    // first site's folder would go, and in the second site's folder a link
    // where its file would go.
    dir.write("out/static.example.org/keep.txt", "keep");
    ASSERT_EQ(symlink(dir.file("outside").c_str(), dir.file("out/www.example.com").c_str()), 0);
    // An existing site folder holding a link named logo.gif forces a numbered file name, and
    // keep.txt must stay.
    ASSERT_EQ(symlink(dir.file("outside/secret.txt").c_str(),
                      dir.file("out/static.example.org/logo.gif").c_str()),
              0);

    // Cache folders and files are looked up beside the index file, in Content.IE5.
    FolderBeside beside(dir.file("Content.IE5/index.dat"));
    auto out = ExportFolder::Open(dir.file("out"));
    ASSERT_TRUE(out.ok());
    test::EchoHasher hasher;
    CacheExporter exporter(**out, hasher);
    std::vector<ExportedFile> rows;
    // The second record repeats the first one's URL, so its file must get a numbered name. The
    // fourth names an absent file and the fifth a cache folder of "..", yet both still give a row.
    for (const Record& r :
         {CacheRecord("http://www.example.com/page.htm", "1AB2C3D4", "page[1].htm", 0x5000),
          CacheRecord("http://www.example.com/page.htm", "1AB2C3D4", "page[2].htm", 0x5100),
          CacheRecord("http://static.example.org/img/logo.gif", "E5F6G7H8", "logo[1].gif", 0x5200),
          CacheRecord("http://www.example.com/gone", "1AB2C3D4", "gone[1].htm", 0x5300),
          CacheRecord("http://evil.example/x", "..", "secret.txt", 0x5400)}) {
        auto row = exporter.exportRecord(beside, r);
        ASSERT_TRUE(row);
        rows.push_back(std::move(*row));
    }
    // With cacheFile reset the record names no file, so exportRecord returns no row.
    Record noFile = CacheRecord("Visited: john@http://x/", "", "", 0);
    noFile.cacheFile.reset();
    EXPECT_FALSE(exporter.exportRecord(beside, noFile));

    // Links are listed with " -> link". Both planted links are still there, and each export went
    // to the "_2" name beside them.
    EXPECT_EQ(test::TreeListing(dir.file("out")),
              (std::vector<std::string>{"static.example.org", "static.example.org/keep.txt",
                                        "static.example.org/logo.gif -> link",
                                        "static.example.org/logo_2.gif", "www.example.com -> link",
                                        "www.example.com_2", "www.example.com_2/page.htm",
                                        "www.example.com_2/page_2.htm"}));
    EXPECT_EQ(dir.read("outside/secret.txt"), "secret");
    EXPECT_EQ(test::TreeListing(dir.file("outside")), std::vector<std::string>{"secret.txt"});
    // page_2.htm holds the bytes of page[2].htm, so the second copy did not replace the first.
    EXPECT_EQ(dir.read("out/www.example.com_2/page_2.htm"), "page again");

    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].exported, "www.example.com_2/page.htm");
    EXPECT_EQ(rows[0].original, "1AB2C3D4/page[1].htm");
    EXPECT_EQ(rows[0].recordOffset, 0x5000u);
    EXPECT_EQ(rows[0].file.size, 4u);
    // EchoHasher's digest is the bytes fed to it, so "page" shows every byte of the file went
    // through the hasher.
    EXPECT_EQ(rows[0].file.sha256, "page");
    EXPECT_EQ(rows[0].problem, "");
    EXPECT_EQ(rows[2].exported, "static.example.org/logo_2.gif");
    EXPECT_EQ(rows[2].file.sniffedType, "image/gif");
    // A failed record keeps an empty export path. Its problem is "missing: " or "unsafe name: "
    // followed by the reason found for the cached file.
    EXPECT_EQ(rows[3].exported, "");
    EXPECT_EQ(rows[3].problem, "missing: No such file or directory");
    EXPECT_EQ(rows[4].exported, "");
    EXPECT_EQ(rows[4].problem, "unsafe name: a name that leads out of its folder");

    // The times of the record: last accessed and last modified.
    struct stat st {};
    // atime 1362900542 s comes from kAccessed, as in the UnixTimeOf case. mtime comes from
    // kModified: 13007373909 s less 11644473600 s is 1362900309 s, with 9991434 units of 100 ns
    // making 999143400 ns.
    ASSERT_EQ(stat(dir.file("out/www.example.com_2/page.htm").c_str(), &st), 0);
    EXPECT_EQ(st.st_atim.tv_sec, 1362900542);
    EXPECT_EQ(st.st_mtim.tv_sec, 1362900309);
    EXPECT_EQ(st.st_mtim.tv_nsec, 999143400);
}

// Serves one file that fails half-way.
class FailingBeside final : public FilesBeside {
  public:
    // The shown name is the last name alone, and open hands out a source over eight bytes that
    // fails with EIO at byte 3.
    std::string shown(std::span<const std::string> names) const override { return names.back(); }
    Result<std::unique_ptr<ByteSource>> open(std::span<const std::string>) override {
        return std::unique_ptr<ByteSource>(new test::FailingSource(data_, 3, EIO));
    }
    // Every folder is reported empty.
    Result<std::vector<std::string>> list(std::span<const std::string>) override {
        return std::vector<std::string>{};
    }

  private:
    std::string data_ = "abcdefgh";
};

TEST(CacheExport, ACopyThatFailsHalfWayIsRemoved) {
    test::TempDir dir;
    auto out = ExportFolder::Open(dir.file("out"));
    ASSERT_TRUE(out.ok());
    test::EchoHasher hasher;
    CacheExporter exporter(**out, hasher);
    FailingBeside beside;
    const auto row =
        exporter.exportRecord(beside, CacheRecord("http://h/a.bin", "F", "a[1].bin", 0));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->exported, "");
    EXPECT_EQ(row->problem, "cannot read it: Input/output error");
    // The site folder "h" is left in place, but the partly written file in it was removed.
    EXPECT_EQ(test::TreeListing(dir.file("out")), std::vector<std::string>{"h"});
}

}  // namespace
}  // namespace tessaly
