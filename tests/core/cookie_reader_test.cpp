// The cookies of an index file: the files its records name, read once each,
// missing ones said, and the cookie files beside it that no record names.
#include "core/cookies/cookie_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/records/index_dat_format.h"
#include "support/cookie_text.h"
#include "support/index_dat_writer.h"
#include "support/temp_dir.h"

namespace tessaly {
namespace {

using test::CookieFileText;
using test::CookieLines;
using test::IndexDatEntry;
using test::IndexDatState;

constexpr std::uint64_t kCreated = 130073741426616680;

// What a row says, in short: the file below the index file's folder, how it
// was named, by which record, the cookie's name.
struct Got {
    std::string file;
    std::string named;
    std::optional<std::uint64_t> record;
    std::string user;
    std::string name;
    bool operator==(const Got&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Got& g) {
    return out << g.file << " named=" << g.named << " record=" << g.record.value_or(0)
               << " user=" << g.user << " name=" << g.name;
}

class Collect final : public CookieSink {
  public:
    Collect(std::string base, std::size_t limit = SIZE_MAX)
        : base_(std::move(base)), limit_(limit) {}
    bool cookie(const CookieRow& row) override {
        EXPECT_EQ(row.file.substr(0, base_.size()), base_);
        rows.push_back({std::string(row.file.substr(base_.size())),
                        std::string(NamingName(row.naming)), row.recordOffset,
                        std::string(row.user), row.cookie->name.value_or("-")});
        return rows.size() < limit_;
    }
    void note(const std::string& text) override { notes.push_back(text); }
    std::vector<Got> rows;
    std::vector<std::string> notes;

  private:
    std::string base_;
    std::size_t limit_;
};

IndexDatEntry CookieEntry(std::string location, std::string file,
                          std::uint8_t folder = indexdat::kNoCacheFolder) {
    IndexDatEntry e;
    e.location = std::move(location);
    e.fileName = std::move(file);
    e.cacheFolder = folder;
    e.lastAccessed = kCreated;
    return e;
}

std::string Cookies(std::string name) {
    return CookieFileText({{name, "v", "example.com/", 1024, kCreated * 2, kCreated}});
}

// A Cookies folder as Internet Explorer leaves it, with what else may lie
// there.
class CookieFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        IndexDatEntry deleted =
            CookieEntry("Cookie:john@www.example.com/", "john@www.example[1].txt");
        deleted.state = IndexDatState::Freed;
        IndexDatEntry page;
        page.location = "http://www.example.com/page.htm";
        page.fileName = "page[1].htm";
        const test::IndexDatImage image = test::BuildIndexDatImage({
            CookieEntry("Cookie:john@www.example.com/", "john@www.example[1].txt"),
            CookieEntry("Cookie:john@shop.example.com/", "john@shop.example[1].txt"),
            deleted,  // the same file again
            CookieEntry("Cookie:mary@low.example.org/", "ABCDEF12.txt", 0),
            page,
        });
        offsets_ = image.recordOffsets;
        dir_.write("Cookies/index.dat", image.bytes);
        dir_.write("Cookies/john@www.example[1].txt", Cookies("SID") + Cookies("prefs"));
        dir_.write("Cookies/1AB2C3D4/ABCDEF12.txt", Cookies("low"));
        dir_.write("Cookies/1AB2C3D4/LEFTOVER.TXT", Cookies("leftover"));
        dir_.write("Cookies/mary@old.example[1].txt", Cookies("old"));
        dir_.write("Cookies/notes.txt", "not a cookie file\n");
        dir_.write("Cookies/cut@example[1].txt", Cookies("cut").substr(0, 20));
        dir_.write("Cookies/desktop.ini", Cookies("ini"));
        dir_.write("Cookies/page[1].htm", Cookies("page"));
    }
    std::string base() const { return dir_.file("Cookies/"); }
    std::string index() const { return dir_.file("Cookies/index.dat"); }

    test::TempDir dir_;
    std::vector<std::size_t> offsets_;
};

TEST_F(CookieFolder, NamedFilesOnceEachThenTheUnnamedOnes) {
    auto source = OpenFileSource(index());
    ASSERT_TRUE(source.ok());
    FolderBeside beside(index());
    Collect got(base());
    const CookiesOfIndex read = ReadCookiesOfIndex(**source, index(), beside, got);
    ASSERT_TRUE(read.records.ok());
    EXPECT_EQ(read.files, 4u);
    EXPECT_EQ(read.cookies, 5u);
    EXPECT_FALSE(read.stopped);
    const std::uint64_t john = offsets_[0];
    const std::uint64_t mary = offsets_[3];
    EXPECT_EQ(got.rows, (std::vector<Got>{
                            {"john@www.example[1].txt", "yes", john, "john", "SID"},
                            {"john@www.example[1].txt", "yes", john, "john", "prefs"},
                            {"1AB2C3D4/ABCDEF12.txt", "yes", mary, "mary", "low"},
                            {"mary@old.example[1].txt", "no", std::nullopt, "", "old"},
                            {"1AB2C3D4/LEFTOVER.TXT", "no", std::nullopt, "", "leftover"},
                        }));
    EXPECT_EQ(got.notes,
              std::vector<std::string>{base() +
                                       "john@shop.example[1].txt: missing: No such file or "
                                       "directory (named by the record at offset " +
                                       std::to_string(offsets_[1]) + ")"});
}

TEST_F(CookieFolder, TheSinkStopsTheRead) {
    auto source = OpenFileSource(index());
    ASSERT_TRUE(source.ok());
    FolderBeside beside(index());
    Collect got(base(), 1);
    const CookiesOfIndex read = ReadCookiesOfIndex(**source, index(), beside, got);
    EXPECT_TRUE(read.stopped);
    EXPECT_EQ(got.rows.size(), 1u);
}

TEST_F(CookieFolder, AFileThatIsNoIndexFileIsLeftToBeReadAlone) {
    const std::string path = dir_.file("Cookies/john@www.example[1].txt");
    auto source = OpenFileSource(path);
    ASSERT_TRUE(source.ok());
    FolderBeside beside(path);
    Collect got(base());
    const CookiesOfIndex read = ReadCookiesOfIndex(**source, path, beside, got);
    EXPECT_EQ(read.records.failure, RecordsOutcome::Failure::NotCacheFile);
    EXPECT_TRUE(got.rows.empty());

    EXPECT_TRUE(ReadCookiesAlone(**source, path, got));
    EXPECT_EQ(got.rows,
              (std::vector<Got>{{"john@www.example[1].txt", "", std::nullopt, "", "SID"},
                                {"john@www.example[1].txt", "", std::nullopt, "", "prefs"}}));
}

}  // namespace
}  // namespace tessaly
