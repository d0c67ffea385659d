// What a record's properties show of its cached file: the preview is chosen
// by the content's type over the claimed one and never renders active
// content, and what is read for it is capped while the whole file is hashed.
#include "core/cache/record_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "support/echo_hasher.h"
#include "support/failing_source.h"

namespace tessaly {
namespace {

TEST(RecordFiles, PreviewKindByTheContentsTypeFirst) {
    struct Case {
        const char* name;
        CachedFile::State state;
        const char* sniffed;
        const char* claimed;
        PreviewKind kind;
    };
    const Case cases[] = {
        {"image", CachedFile::State::Found, "image/gif", "image/gif", PreviewKind::Image},
        {"html as text", CachedFile::State::Found, "text/html", "text/html", PreviewKind::Text},
        {"script as text", CachedFile::State::Found, "", "application/javascript",
         PreviewKind::Text},
        {"svg as text, never drawn", CachedFile::State::Found, "image/svg+xml", "image/svg+xml",
         PreviewKind::Text},
        {"a program claimed an image", CachedFile::State::Found, "application/x-dosexec",
         "image/gif", PreviewKind::None},
        {"no sniffing: the claim", CachedFile::State::Found, "", "image/png", PreviewKind::Image},
        {"no type at all", CachedFile::State::Found, "", "", PreviewKind::None},
        {"missing", CachedFile::State::Missing, "", "text/html", PreviewKind::None},
    };
    for (const Case& c : cases) {
        CachedFile f;
        f.state = c.state;
        f.sniffedType = c.sniffed;
        f.claimedType = c.claimed;
        EXPECT_EQ(PreviewKindOf(f), c.kind) << c.name;
    }
}

// One file beside the index file, served from a buffer; "bad" fails past
// its first bytes.
class OneFileBeside final : public FilesBeside {
  public:
    explicit OneFileBeside(std::string bytes) : bytes_(std::move(bytes)) {}
    std::string shown(std::span<const std::string> names) const override { return names.back(); }
    Result<std::unique_ptr<ByteSource>> open(std::span<const std::string> names) override {
        if (names.back() == "bad") {
            return std::unique_ptr<ByteSource>(new test::FailingSource(bytes_, 8, EIO));
        }
        return std::unique_ptr<ByteSource>(new BufferSource(bytes_));
    }
    Result<std::vector<std::string>> list(std::span<const std::string>) override {
        return std::vector<std::string>{};
    }

  private:
    std::string bytes_;
};

TEST(RecordFiles, PreviewReadsAtMostItsCapAndNothingOfAFileNotRead) {
    std::string big(kPreviewBytes + 1000, 'a');
    big.back() = 'z';
    OneFileBeside beside(big);
    test::EchoHasher hasher;
    Record r;
    r.cacheFolder = "F";
    r.cacheFile = "page.htm";
    const RecordCachedFile checked = CheckRecordCachedFile(beside, r, hasher);
    EXPECT_EQ(checked.file.state, CachedFile::State::Found);
    EXPECT_EQ(checked.file.size, big.size());  // the whole file measured and hashed
    EXPECT_EQ(checked.head, big.substr(0, kPreviewBytes));

    r.cacheFile = "bad";
    const RecordCachedFile bad = CheckRecordCachedFile(beside, r, hasher);
    EXPECT_EQ(bad.file.state, CachedFile::State::Unreadable);
    EXPECT_EQ(bad.head, "");
}

}  // namespace
}  // namespace tessaly
