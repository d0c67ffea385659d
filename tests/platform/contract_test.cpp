// What every implementation of the platform layer must do, in the same terms
// on every system: the same cases run against the POSIX files on Linux and
// against the Win32 files under Windows (or Wine). Only the standard library
// makes the fixtures, so the suite builds wherever the platform layer does.
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/byte_source.h"
#include "platform/content_type.h"
#include "platform/digest.h"
#include "platform/dos_path.h"
#include "platform/export_folder.h"
#include "platform/files.h"
#include "platform/folder_walk.h"
#include "platform/safe_save.h"

namespace tessaly {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
// The separator must match what the walker reports, since expected paths are built as root.path()
// + kSep.
constexpr char kSep = '\\';
#else
constexpr char kSep = '/';
#endif

// A fresh folder, removed with all it holds at the end of the test.
class Folder {
  public:
    // The random number keeps separate runs and tests out of each other's folders. The
    // create_directories overload without an error code throws when the folder cannot be made, so
    // such a test fails before any case runs.
    Folder() {
        std::random_device random;
        path_ = fs::temp_directory_path() / ("tessaly-contract-" + std::to_string(random()));
        fs::create_directories(path_);
    }
    // The error-code overload of remove_all keeps a failed cleanup, such as a file still held
    // open, from throwing out of the destructor.
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // Copying is refused because two copies would each remove the same folder when destroyed.
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // The folder's path in the platform's own spelling (UTF-8, no trailing
    // separator).
    std::string path() const { return Text(path_); }
    // path() + separator + name, `name` written with '/'.
    std::string file(const std::string& name) const { return Text(path_ / fs::u8path(name)); }
    // Parent folders are made first, so a name such as "x/y/c.dat" brings its folders with it. An
    // empty `bytes` still creates the file, and the walk tests count on that for their zero-size
    // files.
    void write(const std::string& name, const std::string& bytes) const {
        const fs::path at = path_ / fs::u8path(name);
        fs::create_directories(at.parent_path());
        std::ofstream(at, std::ios::binary) << bytes;
    }
    // The file is read whole and in binary. A file that cannot be opened gives an empty string
    // rather than an error, so it shows up only as a mismatch in the comparison that follows.
    std::string read(const std::string& name) const {
        std::ifstream in(path_ / fs::u8path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

  private:
    // `p` is taken by value so that make_preferred can turn the '/' of u8path into the platform
    // separator in place. The u8string is copied char by char because in C++20 it is a
    // std::u8string, not a std::string.
    static std::string Text(fs::path p) {
        const auto u8 = p.make_preferred().u8string();
        return {u8.begin(), u8.end()};
    }
    fs::path path_;
};

// Wants names ending in ".dat"; enters every folder not named "skip*".
class Recorder final : public FolderVisitor {
  public:
    // Only the bare name is judged, so "e.dat.bak" ends in ".bak" and is not wanted.
    bool wantsFile(std::string_view name) const override { return name.ends_with(".dat"); }
    // Refusing "skipped" keeps its d.dat out of `found` and its base out of `entered`.
    bool entersFolder(std::string_view name) const override { return !name.starts_with("skip"); }
    void enteringFolder(const std::string& base) override { entered.push_back(base); }
    void fileFound(const std::string& path, std::uint64_t size) override {
        found.push_back(path);
        sizes.push_back(size);
    }
    void folderNotListed(const std::string& path, const SystemError&) override {
        notListed.push_back(path);
    }
    std::vector<std::string> entered;
    std::vector<std::string> notListed;
    std::vector<std::string> found;
    std::vector<std::uint64_t> sizes;
};

// A name long enough that paths below it pass the 260 characters of MAX_PATH.
std::string LongChain() {
    // Each part with its digit is 61 characters, so the chain is 4 × 62 + 61 = 309 characters. Any
    // file below it already passes MAX_PATH before the temp folder's own path is added.
    const std::string part(60, 'l');
    return part + "1/" + part + "2/" + part + "3/" + part + "4/" + part + "5";
}

TEST(PlatformWalk, DepthFirstFilesBeforeSubfoldersRulesFromTheVisitor) {
    Folder root;
    root.write("a.dat", "12345");
    root.write("a.txt", "");
    root.write("x/b.dat", "");
    root.write("x/y/c.dat", "123");
    root.write("skipped/d.dat", "");
    root.write("x/y/z/e.dat.bak", "");
    std::atomic<bool> stop{false};
    // The root is given once plain and once with a trailing separator. Both spellings must report
    // the same paths, each with exactly one separator after the root.
    for (const std::string& typed : {root.path(), root.path() + kSep}) {
        Recorder visitor;
        ASSERT_TRUE(WalkFolders(typed, visitor, stop).ok()) << typed;
        const std::string base = root.path() + kSep;
        // The order is part of the contract: the root's a.dat comes before anything in x, and x's
        // b.dat before y's c.dat. a.txt is not wanted, skipped/ is not entered and e.dat.bak is
        // not matched.
        EXPECT_EQ(visitor.found, (std::vector<std::string>{base + "a.dat", root.file("x/b.dat"),
                                                           root.file("x/y/c.dat")}));
        // Sizes come in the same order as the files: "12345" is 5 bytes, "" is 0 and "123" is 3.
        EXPECT_EQ(visitor.sizes, (std::vector<std::uint64_t>{5, 0, 3}));
        EXPECT_TRUE(visitor.notListed.empty());
        // Called with the base of the folder being walked, before each descent
        // (the visitor's refusals included, "skipped" is not entered).
        for (const std::string& entered : visitor.entered) {
            EXPECT_TRUE(entered == base || entered == root.file("x") + kSep ||
                        entered == root.file("x/y") + kSep)
                << entered;
        }
    }
}

TEST(PlatformWalk, RootThatIsNoFolderFailsWithTheSystemsReason) {
    Folder root;
    root.write("file.dat", "");
    std::atomic<bool> stop{false};
    struct Case {
        std::string root;
        int number;
    };
    // Failures are compared as errno values on every system, so the Win32 side must report its
    // errors as these numbers. An absent root gives ENOENT and a regular file gives ENOTDIR.
    for (const Case& c :
         {Case{root.file("absent"), ENOENT}, Case{root.file("file.dat"), ENOTDIR}}) {
        Recorder visitor;
        const Result<void> walked = WalkFolders(c.root, visitor, stop);
        ASSERT_FALSE(walked.ok()) << c.root;
        EXPECT_EQ(walked.error().number, c.number) << c.root;
        EXPECT_FALSE(walked.error().description.empty());
        EXPECT_TRUE(visitor.found.empty());
    }
}

TEST(PlatformWalk, StopSetBeforehandReportsNothing) {
    Folder root;
    root.write("x/a.dat", "");
    // A stop raised before the walk starts still counts as success, but nothing is reported.
    std::atomic<bool> stop{true};
    Recorder visitor;
    EXPECT_TRUE(WalkFolders(root.path(), visitor, stop).ok());
    EXPECT_TRUE(visitor.found.empty());
}

TEST(PlatformWalk, PathsLongerThanMaxPath) {
    Folder root;
    root.write(LongChain() + "/deep.dat", "xy");
    std::atomic<bool> stop{false};
    Recorder visitor;
    ASSERT_TRUE(WalkFolders(root.path(), visitor, stop).ok());
    ASSERT_EQ(visitor.found, std::vector<std::string>{root.file(LongChain() + "/deep.dat")});
    // The reported path passes 300 characters, past MAX_PATH's 260, and the size still comes
    // through: "xy" is 2 bytes.
    EXPECT_GT(visitor.found[0].size(), 300u);
    EXPECT_EQ(visitor.sizes[0], 2u);
}

// Makes `link` a symbolic link to `target`; false where the system cannot
// (Wine 8 reports success and makes nothing).
bool MakeLink(const std::string& target, const std::string& link, bool folder) {
#ifdef _WIN32
    // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE lets an unelevated process make the link where
    // the system permits it. The attribute check afterwards catches a call that reports success
    // but makes no link.
    const DWORD flags =
        (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    return ::CreateSymbolicLinkW(fs::u8path(link).c_str(), fs::u8path(target).c_str(), flags) &&
           ::GetFileAttributesW(fs::u8path(link).c_str()) != INVALID_FILE_ATTRIBUTES;
#else
    // The error-code overloads turn a failure into false, which callers use to skip the test
    // instead of failing it.
    std::error_code ec;
    if (folder) {
        fs::create_directory_symlink(fs::u8path(target), fs::u8path(link), ec);
    } else {
        fs::create_symlink(fs::u8path(target), fs::u8path(link), ec);
    }
    return !ec;
#endif
}

// A link to a folder below the root is never entered (a junction or symbolic
// link on Windows); a link to a wanted file is reported with its target's
// size, a dangling one is left out.
TEST(PlatformWalk, LinksBelowTheRootAreNotEntered) {
    Folder root;
    root.write("real/inside.dat", "1234");
    // The folder link decides whether this system supports links at all. Once it succeeds, the two
    // file links below are required to succeed as well.
    if (!MakeLink(root.file("real"), root.file("link"), true)) {
        GTEST_SKIP() << "no symbolic links here";
    }
    ASSERT_TRUE(MakeLink(root.file("real/inside.dat"), root.file("to.dat"), false));
    ASSERT_TRUE(MakeLink(root.file("gone.txt"), root.file("dangling.dat"), false));
    std::atomic<bool> stop{false};
    Recorder visitor;
    ASSERT_TRUE(WalkFolders(root.path(), visitor, stop).ok());
    std::vector<std::string> found = visitor.found;
    // Sorting makes the comparison independent of the order entries are listed in. inside.dat
    // appears once, through "real" and not through "link". The dangling.dat link ends in ".dat"
    // but has no target, so it is left out.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{root.file("real/inside.dat"), root.file("to.dat")}));
    // Both entries report 4 bytes: to.dat gives its target's size, not the size of the link
    // itself.
    for (const std::uint64_t size : visitor.sizes) EXPECT_EQ(size, 4u);
}

TEST(PlatformFiles, FileSourceReadsAtAnyOffset) {
    Folder root;
    root.write("index.dat", "0123456789");
    root.write(LongChain() + "/index.dat", "0123456789");
    for (const std::string& path :
         {root.file("index.dat"), root.file(LongChain() + "/index.dat")}) {
        auto source = OpenFileSource(path);
        ASSERT_TRUE(source.ok()) << path << ": " << source.error().description;
        EXPECT_EQ((*source)->size(), 10u);
        std::string into(4, '-');
        // Each call builds a fresh span over `into`, which is reset before every read.
        const auto bytes = [&into] {
            return std::span(reinterpret_cast<unsigned char*>(into.data()), into.size());
        };
        struct Read {
            std::uint64_t offset;
            std::size_t got;
            std::string bytes;
        };
        for (const Read& r :
             {Read{0, 4, "0123"}, Read{7, 3, "789"}, Read{10, 0, ""}, Read{1000, 0, ""}}) {
            into.assign(4, '-');
            const Result<std::size_t> got = (*source)->readAt(r.offset, bytes());
            ASSERT_TRUE(got.ok()) << r.offset;
            EXPECT_EQ(*got, r.got) << r.offset;
            // Only the first *got bytes are compared; the rest of `into` keeps its '-' filler.
            EXPECT_EQ(into.substr(0, *got), r.bytes) << r.offset;
        }
    }
    // The file's number and times come with it: a file made now was modified
    // after 2020 (FILETIME 132223104000000000) as the system tells it.
    auto source = OpenFileSource(root.file("index.dat"));
    ASSERT_TRUE(source.ok());
    const FileFacts& facts = (*source)->facts();
    EXPECT_TRUE(facts.number.has_value());
    ASSERT_TRUE(facts.modified.has_value());
    EXPECT_GT(*facts.modified, 132223104000000000ull);
}

TEST(PlatformFiles, FileSourceRefusesWhatIsNoRegularFile) {
    Folder root;
    struct Case {
        std::string path;
        int number;
    };
    // Opening a folder is refused with EISDIR rather than treated as a source.
    for (const Case& c : {Case{root.file("absent.dat"), ENOENT}, Case{root.path(), EISDIR}}) {
        const auto source = OpenFileSource(c.path);
        ASSERT_FALSE(source.ok()) << c.path;
        EXPECT_EQ(source.error().number, c.number) << c.path;
        EXPECT_FALSE(source.error().description.empty());
    }
}

TEST(PlatformFiles, ReadSmallFileAndAppendToFile) {
    Folder root;
    // The log lies past MAX_PATH. keep.txt is written only so that its folders exist, because
    // AppendToFile does not make folders, as the ENOENT case below shows.
    const std::string log = root.file(LongChain() + "/app.log");
    root.write(LongChain() + "/keep.txt", "");
    // Two appends keep "\r\n" byte for byte. With a limit of 10, ReadSmallFile returns exactly
    // those 10 bytes.
    ASSERT_TRUE(AppendToFile(log, "one\r\n").ok());
    ASSERT_TRUE(AppendToFile(log, "two\r\n").ok());
    const Result<std::string> read = ReadSmallFile(log, 10);
    ASSERT_TRUE(read.ok()) << read.error().description;
    EXPECT_EQ(*read, "one\r\ntwo\r\n");

    const Result<void> appended = AppendToFile(root.file("absent/app.log"), "x");
    ASSERT_FALSE(appended.ok());
    EXPECT_EQ(appended.error().number, ENOENT);

    struct Case {
        std::string path;
        std::size_t maxBytes;
        int number;
    };
    // A folder gives EINVAL here, not the EISDIR of OpenFileSource. A limit of 9 on the 10-byte
    // log gives EFBIG, while the limit of 10 above succeeded, so a size equal to maxBytes is
    // allowed.
    for (const Case& c : {Case{root.file("absent.ini"), 10, ENOENT}, Case{root.path(), 10, EINVAL},
                          Case{log, 9, EFBIG}}) {
        const Result<std::string> failed = ReadSmallFile(c.path, c.maxBytes);
        ASSERT_FALSE(failed.ok()) << c.path;
        EXPECT_EQ(failed.error().number, c.number) << c.path;
    }
    // The description names the limit that was passed.
    EXPECT_EQ(ReadSmallFile(log, 9).error().description, "it is larger than 9 bytes");
}

TEST(PlatformFiles, SaveAtomicallyReplacesWholeOrLeavesTheTargetAsItWas) {
    Folder root;
    root.write("out.txt", "old");
    const auto writeNew = [](std::ostream& out) { out << "new contents"; };
    EXPECT_TRUE(SaveAtomically(root.file("out.txt"), writeNew).ok);
    EXPECT_EQ(root.read("out.txt"), "new contents");
    EXPECT_TRUE(SaveAtomically(root.file("fresh.txt"), writeNew).ok);
    EXPECT_EQ(root.read("fresh.txt"), "new contents");

    // A target whose folder is missing gives a failed result with a reason rather than an
    // exception.
    const SaveResult failed = SaveAtomically(root.file("absent/out.txt"), writeNew);
    EXPECT_FALSE(failed.ok);
    EXPECT_FALSE(failed.reason.empty());

    // The output is never the file being read.
    const SaveResult refused =
        SaveAtomically(root.file("out.txt"), writeNew, {{root.file("out.txt")}});
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.reason.rfind("It is the file being read", 0), 0u) << refused.reason;

    // Nothing is left beside the targets.
    std::vector<std::string> names;
    // Only the two targets remain, so nothing else written during the successful, failed or
    // refused saves is left in the folder.
    for (const auto& entry : fs::directory_iterator(fs::u8path(root.path()))) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"fresh.txt", "out.txt"}));
}

#ifdef _WIN32
// A disk, a volume or another device named by its device path is refused
// before anything is opened for writing; a file's path behind the same
// prefix is a file. The writer writes nothing, so a wrong save harms nothing.
TEST(PlatformFiles, SaveAtomicallyNeverWritesADevicePath) {
    // The reason must match word for word for every device spelling.
    const std::string refusal =
        "It names a device (a disk, a volume or another); Tessaly never writes a device that may "
        "be a disk";
    for (const std::string target :
         {R"(\\.\PhysicalDrive0)", R"(//./physicaldrive0)", R"(\\.\C:)", R"(\\?\C:)",
          R"(\\.\HarddiskVolume1)", R"(\\?\Volume{00000000-0000-0000-0000-000000000000})",
          R"(\\?\GLOBALROOT\Device\Harddisk0\Partition1)", R"(\\.\Tape0)"}) {
        bool written = false;
        // The writer only records whether it was ever called, so the test proves nothing is
        // written before the refusal.
        const SaveResult r = SaveAtomically(target, [&](std::ostream&) { written = true; });
        EXPECT_FALSE(r.ok) << target;
        EXPECT_EQ(r.reason, refusal) << target;
        EXPECT_FALSE(written) << target;
    }
    Folder root;
    const SaveResult r =
        SaveAtomically(R"(\\?\)" + root.file("out.txt"), [](std::ostream& out) { out << "new"; });
    EXPECT_TRUE(r.ok) << r.reason;
    EXPECT_EQ(root.read("out.txt"), "new");
}
#endif

TEST(PlatformFiles, ShortPathNamesTheSameFile) {
    Folder root;
    root.write("a long name.dat", "x");
    const std::string dos = GetDosPath(root.file("a long name.dat"));
    ASSERT_FALSE(dos.empty());
    // fs::equivalent compares the files themselves rather than their spelling, since the short
    // name differs from the long one.
    EXPECT_TRUE(fs::equivalent(fs::u8path(dos), fs::u8path(root.file("a long name.dat"))));
}

TEST(PlatformFiles, FolderQuestions) {
    Folder root;
    root.write("sub/visible.txt", "");
    root.write("sub/.hidden", "");
    EXPECT_TRUE(FolderExists(root.path()));
    EXPECT_FALSE(FolderExists(root.file("sub/visible.txt")));
    EXPECT_TRUE(IsWritableFolder(root.path()));
    EXPECT_TRUE(RegularFileMatches(root.file("sub/*.txt")));
    EXPECT_TRUE(RegularFileMatches(root.file("sub/visible.t?t")));
    // A pattern naming ".hidden" exactly still finds no match, and "sub" is a folder, not a
    // regular file.
    EXPECT_FALSE(RegularFileMatches(root.file("sub/.hidden")));
    EXPECT_FALSE(RegularFileMatches(root.file("sub")));
    EXPECT_TRUE(CreateFolders(root.file("new/deeper")));
    EXPECT_TRUE(FolderExists(root.file("new/deeper")));
    EXPECT_TRUE(FolderExists(ExecutableFolder()));
    const Result<PathKind> folder = KindOfPath(root.file("sub"));
    const Result<PathKind> file = KindOfPath(root.file("sub/visible.txt"));
    // A missing path gives an ENOENT error rather than a PathKind.
    const Result<PathKind> missing = KindOfPath(root.file("missing"));
    ASSERT_TRUE(folder.ok() && file.ok());
    EXPECT_EQ(*folder, PathKind::Folder);
    EXPECT_EQ(*file, PathKind::RegularFile);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().number, ENOENT);
}

// Known digests of the standards' own test inputs, whole and handed over in
// pieces of every size, and a second run after finish() that starts afresh.
TEST(PlatformDigest, Md5AndSha256OfKnownInputs) {
    struct Case {
        std::string input;
        Digests expected;
    };
    const std::string million(1000000, 'a');
    const Case cases[] = {
        {"",
         {"d41d8cd98f00b204e9800998ecf8427e",
          "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"}},
        {"abc",
         {"900150983cd24fb0d6963f7d28e17f72",
          "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"}},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         {"8215ef0796a20bcaaae116d3876c664a",
          "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"}},
        {million,
         {"7707d6ae4e027c70eea2a935c2296f21",
          "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"}},
    };
    // One ContentDigest serves every case and piece size, so finish() must start it afresh.
    // Otherwise each later run would continue the previous hash.
    ContentDigest digest;
    for (const Case& c : cases) {
        for (const std::size_t piece : {std::size_t{1}, std::size_t{63}, std::size_t{65536}}) {
            SCOPED_TRACE(c.input.substr(0, 8) + " in pieces of " + std::to_string(piece));
            const auto* bytes = reinterpret_cast<const unsigned char*>(c.input.data());
            for (std::size_t at = 0; at < c.input.size(); at += piece) {
                // min trims the last piece: the million 'a's in pieces of 63 end with a 1-byte
                // piece, since 63 × 15873 = 999999. The empty input makes no update at all, so
                // finish() alone must give its digest.
                digest.update({bytes + at, std::min(piece, c.input.size() - at)});
            }
            EXPECT_EQ(digest.finish(), c.expected);
        }
    }
}

// A file reached below a folder by plain names, one step each: never by a
// name that leaves the folder, never through a link; the listing shows the
// regular files alone.
TEST(PlatformFiles, BelowAFolderByPlainNamesOnly) {
    Folder root;
    root.write("cache/A1B2/page.htm", "<html>");
    root.write("cache/cookie.txt", "c");
    root.write("outside/secret.txt", "secret");
    const std::string cache = root.file("cache");
    const std::vector<std::string> page{"A1B2", "page.htm"};
    auto opened = OpenFileSourceBelow(cache, page);
    ASSERT_TRUE(opened.ok()) << opened.error().description;
    EXPECT_EQ((*opened)->size(), 6u);

    const bool links = MakeLink(root.file("outside"), root.file("cache/linked"), true) &&
                       MakeLink(root.file("outside/secret.txt"), root.file("cache/s.txt"), false);
    struct Case {
        std::vector<std::string> names;
        int number;
    };
    // "..", a name holding '/' and an empty name are all EINVAL, because each step must be one
    // plain name. A missing file gives ENOENT, and a folder as the last step gives EISDIR.
    std::vector<Case> cases{{{"..", "outside", "secret.txt"}, EINVAL},
                            {{"A1B2/page.htm"}, EINVAL},
                            {{""}, EINVAL},
                            {{"A1B2", "absent.htm"}, ENOENT},
                            {{"A1B2"}, EISDIR}};
    if (links) {
        // A link fails with ELOOP whether it is a folder in the middle of the path or the final
        // file, even though its target exists.
        cases.push_back({{"linked", "secret.txt"}, ELOOP});
        cases.push_back({{"s.txt"}, ELOOP});
    }
    for (const Case& c : cases) {
        const auto failed = OpenFileSourceBelow(cache, c.names);
        ASSERT_FALSE(failed.ok()) << c.names.front();
        EXPECT_EQ(failed.error().number, c.number) << c.names.front();
    }

    // An empty list of names lists the folder itself. A1B2, and the links when they exist, are
    // left out because they are not regular files.
    auto listed = ListFilesBelow(cache, {});
    ASSERT_TRUE(listed.ok()) << listed.error().description;
    EXPECT_EQ(*listed, std::vector<std::string>{"cookie.txt"});
    const std::vector<std::string> folder{"A1B2"};
    listed = ListFilesBelow(cache, folder);
    ASSERT_TRUE(listed.ok());
    EXPECT_EQ(*listed, std::vector<std::string>{"page.htm"});
}

// Files copied out are new files made by plain names inside the export
// folder: a taken name, a planted link (dangling or not) and a folder name
// taken by a file or link all fail, and nothing they name changes.
TEST(PlatformExport, MakesOnlyNewFilesAndNeverFollowsALink) {
    Folder root;
    root.write("target.txt", "keep");
    auto out = ExportFolder::Open(root.file("out"));
    ASSERT_TRUE(out.ok()) << out.error().description;
    auto file = (*out)->create("page.htm");
    ASSERT_TRUE(file.ok()) << file.error().description;
    ASSERT_TRUE((*file)->write(std::string_view("<html>")).ok());
    const UnixTime modified{1'363'000'000, 500'000'000};
    // Only the second time is checked, against the file's modification time to the second.
    ASSERT_TRUE((*file)->setTimes(UnixTime{1'363'100'000, 0}, modified).ok());
    ASSERT_TRUE((*file)->finish().ok());
    EXPECT_EQ(root.read("out/page.htm"), "<html>");
    const auto written = fs::last_write_time(fs::u8path(root.file("out/page.htm")));
    // file_clock::to_sys brings the time onto the system clock. The cast to seconds drops the
    // 500000000 nanoseconds before the comparison.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::file_clock::to_sys(written).time_since_epoch());
    EXPECT_EQ(seconds.count(), modified.seconds);

    // An existing name is never overwritten; create fails with EEXIST.
    EXPECT_EQ((*out)->create("page.htm").error().number, EEXIST);
    // create and subfolder refuse the same three names, "..", "a/b" and "", with EINVAL.
    for (const std::string bad : {"..", "a/b", ""}) {
        EXPECT_EQ((*out)->create(bad).error().number, EINVAL) << bad;
        EXPECT_EQ((*out)->subfolder(bad).error().number, EINVAL) << bad;
    }
    auto site = (*out)->subfolder("www.example.com");
    ASSERT_TRUE(site.ok()) << site.error().description;
    EXPECT_TRUE((*out)->subfolder("www.example.com").ok());  // made before: opened
    // subfolder opens a folder that already exists, but fails with EEXIST when the name belongs to
    // a file.
    EXPECT_EQ((*out)->subfolder("page.htm").error().number, EEXIST);

    if (MakeLink(root.file("target.txt"), root.file("out/planted.htm"), false) &&
        MakeLink(root.file("made-through-link.txt"), root.file("out/dangling.htm"), false) &&
        MakeLink(root.path(), root.file("out/outside"), true)) {
        // A name held by a link counts as taken, whether the link points at a file, at nothing or
        // at a folder. The checks below confirm that neither the target nor the dangling link's
        // missing path was touched.
        EXPECT_EQ((*out)->create("planted.htm").error().number, EEXIST);
        EXPECT_EQ((*out)->create("dangling.htm").error().number, EEXIST);
        EXPECT_EQ((*out)->subfolder("outside").error().number, EEXIST);
        EXPECT_EQ(root.read("target.txt"), "keep");
        EXPECT_FALSE(fs::exists(fs::u8path(root.file("made-through-link.txt"))));
    }
    // remove deletes a file made through this export folder.
    ASSERT_TRUE((*out)->remove("page.htm").ok());
    EXPECT_FALSE(fs::exists(fs::u8path(root.file("out/page.htm"))));
}

TEST(PlatformFiles, ContentTypeByTheBytesAlone) {
    // The length 19 is passed explicitly because the bytes include zeros that would end a C string
    // early.
    const std::string gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00", 19);
    const auto type =
        SniffContentType({reinterpret_cast<const unsigned char*>(gif.data()), gif.size()});
#ifdef _WIN32
    // Under Windows, sniffing is reported as unavailable with exactly this text.
    ASSERT_FALSE(type.ok());
    EXPECT_EQ(type.error().description, "type sniffing is unavailable in this build");
#else
    ASSERT_TRUE(type.ok()) << type.error().description;
    EXPECT_EQ(*type, "image/gif");
#endif
}

}  // namespace
}  // namespace tessaly
