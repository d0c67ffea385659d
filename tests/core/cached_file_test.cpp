// The file a record names, found beside its index file or not: every state,
// the hostile names, the types claimed and told, and the one read that
// measures, hashes and copies it.
#include "core/cache/cached_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "support/echo_hasher.h"
#include "support/failing_source.h"
#include "support/ie_profile.h"
#include "support/temp_dir.h"

namespace tessaly {
namespace {

// Each parameterised case builds a fresh temporary cache with files, links and a FIFO beside an
// empty index file. It then runs CheckCachedFile on one Record and compares state, problem, shown
// path, sniffed type and verdict. The other tests call the pieces that check uses: ClaimedType and
// CompareTypes for the header's type against the sniffed one, and IsWindowsDeviceName. They also
// call OpenCachedFile with ReadCachedFile, the single pass that feeds the hasher and a copy sink.
// BufferBeside stands in for the file system so that a read can fail part-way.
const std::string kHtml =
    "<!DOCTYPE html>\n<html><head><title>t</title></head><body>hi</body></html>\n";
// Bytes of a Windows program, later written under a .gif name so that the claimed and sniffed
// types disagree.
const std::string kProgram = test::WindowsProgramBytes();

// A nullopt folder stays unset, and the headers are set only when given, so an empty string leaves
// the record with no headers.
Record CacheRecord(std::optional<std::string_view> folder, std::string_view file,
                   std::string_view headers = {}) {
    Record r;
    r.kind = RecordKind::Cache;
    r.cacheFolder = folder;
    r.cacheFile = file;
    if (!headers.empty()) r.headers = headers;
    return r;
}

// One row of the table below. The defaults of no sniffed type and an Unknown verdict fit the cases
// whose file is never read.
struct Case {
    const char* what;
    std::optional<std::string> folder;
    std::string file;
    RecordKind kind = RecordKind::Cache;
    std::string headers;
    CachedFile::State state;
    std::string problem;
    // Relative to Content.IE5; left empty when no path should be shown.
    std::string shown;  // below the index file's folder
    std::string sniffed = {};
    TypeVerdict verdict = TypeVerdict::Unknown;
};

class CachedFileCases : public ::testing::TestWithParam<Case> {};

TEST_P(CachedFileCases, AreFoundOrSaidWhyNot) {
    const Case& c = GetParam();
    test::TempDir dir;
    dir.write("Content.IE5/index.dat", "");
    dir.write("Content.IE5/1AB2C3D4/page[1].htm", kHtml);
    dir.write("Content.IE5/1AB2C3D4/logo[1].gif", kProgram);
    dir.write("Content.IE5/1AB2C3D4/empty[1].txt", "");
    dir.write("Content.IE5/john@example[1].txt", "cookie");
    dir.write("outside.txt", "secret");
    // A link to a file outside the cache, under a cache file name.
    ASSERT_EQ(symlink(dir.file("outside.txt").c_str(),
                      dir.file("Content.IE5/1AB2C3D4/link[1].htm").c_str()),
              0);
    // This cache folder links to the temporary folder, which really holds outside.txt, so only not
    // following links keeps that file from being read.
    ASSERT_EQ(symlink(dir.path().c_str(), dir.file("Content.IE5/LINKED00").c_str()), 0);
    // A FIFO under a cache file name, which must be refused as not a regular file rather than
    // opened.
    ASSERT_EQ(mkfifo(dir.file("Content.IE5/1AB2C3D4/fifo[1].htm").c_str(), 0600), 0);

    FolderBeside beside(dir.file("Content.IE5/index.dat"));
    Record r = CacheRecord(c.folder, c.file, c.headers);
    r.kind = c.kind;
    test::EchoHasher hasher;
    const CachedFile f = CheckCachedFile(beside, r, hasher);
    // States and verdicts are compared by name so a failure prints readable text.
    EXPECT_EQ(CachedStateName(f.state), CachedStateName(c.state));
    EXPECT_EQ(f.problem, c.problem);
    EXPECT_EQ(f.shown, c.shown.empty() ? "" : dir.file("Content.IE5/" + c.shown));
    EXPECT_EQ(f.sniffedType, c.sniffed);
    EXPECT_EQ(VerdictName(f.verdict), VerdictName(c.verdict));
    if (f.state == CachedFile::State::Found) {
        const std::string content = dir.read("Content.IE5/" + c.shown);
        EXPECT_EQ(f.size, content.size());
        // The echoed digest equals the content only if each byte went to the hasher once and in
        // order.
        EXPECT_EQ(f.sha256, content);  // every byte hashed, once
    }
}

// The type is mixed case and carries a parameter, both of which must be dropped to match
// "text/html".
const std::string kHtmlHeaders =
    "HTTP/1.1 200 OK\r\nContent-Type: text/HTML; charset=utf-8\r\n\r\n";
// A lower-case header name with no space after the colon.
const std::string kGifHeaders = "HTTP/1.1 200 OK\r\ncontent-type:image/gif\r\n\r\n";
constexpr auto kFound = CachedFile::State::Found;
constexpr auto kMissing = CachedFile::State::Missing;
constexpr auto kUnsafe = CachedFile::State::Unsafe;
constexpr auto kUnreadable = CachedFile::State::Unreadable;

// Cookie records are found beside the index file, whatever folder they name. A name holding a
// separator is refused for that before any folder check, so "../../outside.txt" reports the
// separator. An empty file sniffs as application/x-empty and gets no verdict even against HTML
// headers. An empty file name gives NoFile with no problem and no path.
INSTANTIATE_TEST_SUITE_P(
    Records, CachedFileCases,
    ::testing::Values(
        Case{"found", "1AB2C3D4", "page[1].htm", RecordKind::Cache, kHtmlHeaders, kFound, "",
             "1AB2C3D4/page[1].htm", "text/html", TypeVerdict::Match},
        Case{"a program that claims to be an image", "1AB2C3D4", "logo[1].gif", RecordKind::Cache,
             kGifHeaders, kFound, "", "1AB2C3D4/logo[1].gif",
             "application/vnd.microsoft.portable-executable", TypeVerdict::Mismatch},
        Case{"empty", "1AB2C3D4", "empty[1].txt", RecordKind::Cache, kHtmlHeaders, kFound, "",
             "1AB2C3D4/empty[1].txt", "application/x-empty"},
        Case{"missing", "1AB2C3D4", "gone[1].htm", RecordKind::Cache, "", kMissing,
             "No such file or directory", "1AB2C3D4/gone[1].htm"},
        Case{"a missing cache folder", "ZZZZZZZZ", "page[1].htm", RecordKind::Cache, "", kMissing,
             "No such file or directory", "ZZZZZZZZ/page[1].htm"},
        Case{"a cookie file beside the index file", std::nullopt, "john@example[1].txt",
             RecordKind::Cookie, "", kFound, "", "john@example[1].txt", "text/plain"},
        Case{"a cookie file not in the cache folder named", "1AB2C3D4", "john@example[1].txt",
             RecordKind::Cookie, "", kFound, "", "john@example[1].txt", "text/plain"},
        Case{"a name that leaves the folder", "1AB2C3D4", "../../outside.txt", RecordKind::Cache,
             "", kUnsafe, "a name with a separator, ':' or NUL in it",
             "1AB2C3D4/../../outside.txt"},
        Case{"a folder that leaves the folder", "..", "outside.txt", RecordKind::Cache, "", kUnsafe,
             "a name that leads out of its folder", "../outside.txt"},
        Case{"a device name", "1AB2C3D4", "CON.htm", RecordKind::Cache, "", kUnsafe,
             "a device name of Windows", "1AB2C3D4/CON.htm"},
        Case{"a very long name", "1AB2C3D4", std::string(300, 'n') + ".htm", RecordKind::Cache, "",
             kUnsafe, "a name longer than file systems allow",
             "1AB2C3D4/" + std::string(300, 'n') + ".htm"},
        Case{"a link to a file outside", "1AB2C3D4", "link[1].htm", RecordKind::Cache, "",
             kUnreadable, "It is a symbolic link, which is not followed", "1AB2C3D4/link[1].htm"},
        Case{"a cache folder that is a link", "LINKED00", "outside.txt", RecordKind::Cache, "",
             kUnreadable, "It is a symbolic link, which is not followed", "LINKED00/outside.txt"},
        Case{"a FIFO", "1AB2C3D4", "fifo[1].htm", RecordKind::Cache, "", kUnreadable,
             "Not a regular file", "1AB2C3D4/fifo[1].htm"},
        Case{"no file named", "1AB2C3D4", "", RecordKind::Cache, kHtmlHeaders,
             CachedFile::State::NoFile, "", ""}),
    [](const auto& param) {
        // Test names may hold only letters, digits and '_', so every other character of the
        // description becomes '_'.
        std::string name;
        for (const char c : std::string_view(param.param.what)) name += std::isalnum(c) ? c : '_';
        return name;
    });

TEST(CachedFile, ClaimedAndToldTypesCompareByKind) {
    // The header name matches whatever its case. The value is lowercased and loses its spaces and
    // everything from ';' on, and headers with no Content-Type give "".
    EXPECT_EQ(ClaimedType("HTTP/1.1 200 OK\r\nX: y\r\nContent-Type:  Image/GIF ; q=1\r\n"),
              "image/gif");
    EXPECT_EQ(ClaimedType("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n"), "");
    struct Pair {
        std::string_view claimed, sniffed;
        TypeVerdict verdict;
    };
    // Types are compared by kind. Aliases such as the icon and zip pairs, and text types sniffed
    // as text/plain, count as a match. application/octet-stream or an empty type on either side
    // gives Unknown rather than a mismatch.
    for (const Pair& p : {
             Pair{"image/x-icon", "image/vnd.microsoft.icon", TypeVerdict::Match},
             Pair{"application/javascript", "text/plain", TypeVerdict::Match},
             Pair{"application/x-zip-compressed", "application/zip", TypeVerdict::Match},
             Pair{"text/css", "text/plain", TypeVerdict::Match},
             Pair{"image/jpeg", "text/html", TypeVerdict::Mismatch},
             Pair{"text/html", "application/x-dosexec", TypeVerdict::Mismatch},
             Pair{"application/octet-stream", "image/png", TypeVerdict::Unknown},
             Pair{"image/png", "application/octet-stream", TypeVerdict::Unknown},
             Pair{"", "image/png", TypeVerdict::Unknown},
             Pair{"image/png", "", TypeVerdict::Unknown},
         }) {
        EXPECT_EQ(VerdictName(CompareTypes(p.claimed, p.sniffed)), VerdictName(p.verdict))
            << p.claimed << " " << p.sniffed;
    }
}

// Files beside the index file served from buffers, one of them failing.
class BufferBeside final : public FilesBeside {
  public:
    // Every name opens kHtml from memory except "bad-sector.htm", whose source fails with EIO at
    // byte 8.
    std::string shown(std::span<const std::string> names) const override { return names.back(); }
    Result<std::unique_ptr<ByteSource>> open(std::span<const std::string> names) override {
        if (names.back() == "bad-sector.htm") {
            return std::unique_ptr<ByteSource>(new test::FailingSource(kHtml, 8, EIO));
        }
        return std::unique_ptr<ByteSource>(new BufferSource(kHtml));
    }
    // Every folder is reported empty.
    Result<std::vector<std::string>> list(std::span<const std::string>) override {
        return std::vector<std::string>{};
    }
};

TEST(CachedFile, AReadErrorOrAFailedCopyEndsTheRead) {
    BufferBeside beside;
    test::EchoHasher hasher;
    // The read fails part-way, so the file is Unreadable with "cannot read it: " and the error
    // text, and its digest stays empty.
    const CachedFile bad = CheckCachedFile(beside, CacheRecord("F", "bad-sector.htm"), hasher);
    EXPECT_EQ(bad.state, CachedFile::State::Unreadable);
    EXPECT_EQ(bad.problem, "cannot read it: Input/output error");
    EXPECT_EQ(bad.sha256, "");

    // Opening and reading are separate steps so that the bytes can be copied in the same pass that
    // measures and hashes them.
    OpenedCachedFile opened = OpenCachedFile(beside, CacheRecord("F", "page.htm"));
    std::string copied;
    const auto result =
        ReadCachedFile(opened, hasher, [&](std::span<const unsigned char> bytes) -> Result<void> {
            copied.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            // The sink keeps the bytes and then fails with ENOSPC, which must end the read and
            // come back as its error.
            return SystemError::FromNumber(ENOSPC);
        });
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().number, ENOSPC);
    // kHtml arrives in a single call, so all of it reached the sink before the failure.
    EXPECT_EQ(copied, kHtml);
    // After the failed read the hasher holds nothing, so the next file's digest does not start
    // from these bytes.
    EXPECT_EQ(hasher.finish(), "");  // nothing left over for the next file
}

TEST(CachedFile, DeviceNamesOfWindows) {
    // Matching ignores case and any extension. COM and LPT take a single digit from 1 to 9, and
    // CONOUT$ counts as well.
    for (const std::string_view name : {"CON", "con.htm", "Nul", "COM1.txt", "lpt9", "CONOUT$"}) {
        EXPECT_TRUE(IsWindowsDeviceName(name)) << name;
    }
    // A longer stem, a missing digit, a two-digit number or a prefix before the name all mean no
    // device name.
    for (const std::string_view name : {"CONSOLE", "com.txt", "COM10", "xnul", "lpt"}) {
        EXPECT_FALSE(IsWindowsDeviceName(name)) << name;
    }
}

}  // namespace
}  // namespace tessaly
