#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::test {

// One real sample (of TESSALY_SHARED_FIXTURES) placed in a test image.
struct PlacedSample {
    std::string_view path;    // inside the file system, as a search lists it
    std::string_view sample;  // the sample's file name
    bool deleted = false;
};

// A Windows XP profile on FAT: three index files, and a deleted INDEX.DAT
// that FAT keeps as _NDEX.DAT. A deleted XNDEX.DAT, also _NDEX.DAT now,
// holds no index file and is not listed.
inline constexpr PlacedSample kXpProfile[] = {
    {"Documents and Settings/alice/Local Settings/History/History.IE5/index.dat",
     "history-ie5-index.dat"},
    {"Documents and Settings/alice/Local Settings/Temporary Internet Files/Content.IE5/"
     "index.dat",
     "content-ie5-index.dat"},
    {"Documents and Settings/alice/Cookies/index.dat", "history-2013-index.dat"},
    {"Documents and Settings/alice/UserData/_NDEX.DAT", "nfury-index.dat", true},
};

// A Windows 7 profile on NTFS, one index file deleted (its MFT entry kept)
// and one named in capitals.
inline constexpr PlacedSample kWin7Profile[] = {
    {"Users/bob/AppData/Local/Microsoft/Windows/History/History.IE5/index.dat",
     "history-ie5-index.dat"},
    {"Users/bob/AppData/Local/Microsoft/Windows/History/History.IE5/"
     "MSHist012013031020130311/index.dat",
     "mshist-daily-index.dat"},
    {"Users/bob/AppData/Local/Microsoft/Windows/Temporary Internet Files/Content.IE5/index.dat",
     "content-ie5-index.dat"},
    {"Users/bob/AppData/Roaming/Microsoft/Windows/Cookies/INDEX.DAT", "history-2013-index.dat"},
    {"Users/bob/AppData/Local/Microsoft/Windows/History/Low/History.IE5/index.dat",
     "nfury-index.dat", true},
};

// A Wine prefix on ext4.
inline constexpr PlacedSample kWineProfile[] = {
    {"home/carol/.wine/drive_c/users/carol/Local Settings/History/History.IE5/index.dat",
     "history-ie5-index.dat"},
};

// A Windows 8 profile on FAT16: an index file, and the clean WebCache sample
// (webcache_samples.h) at kWin8WebCache.
inline constexpr PlacedSample kWin8IndexFile{
    "Users/dan/AppData/Local/Microsoft/Windows/History/History.IE5/index.dat",
    "history-ie5-index.dat"};
inline constexpr std::string_view kWin8WebCache =
    "Users/dan/AppData/Local/Microsoft/Windows/WebCache/WebCacheV01.dat";

// Where TestImages::profile holds IeProfileFiles().
inline constexpr std::string_view kProfileInImage = "Documents and Settings/john";

// Small disk images made from the shared samples once per build folder
// (TESSALY_TEST_IMAGES), under a lock, so that every test program and test
// process uses the same ones. Each path is empty when the image could not be
// made here; `missing` says why. Tests only read them: a test that damages
// an image damages a copy.
struct TestImages {
    std::string fat;   // kXpProfile on FAT12, no partition table
    std::string ntfs;  // kWin7Profile on NTFS, no partition table (needs ntfs-3g and FUSE)
    std::string ext4;  // kWineProfile on ext4
    // A DOS table: p1 the FAT, p2 the ext4, p3 the NTFS (empty without it).
    std::string dos;
    // GPT: p1 empty (as the Microsoft reserved partition is), p2 the FAT.
    std::string gpt;
    std::string e01;    // the DOS disk as an E01 of three segments
    std::string vhd;    // ... as a dynamic VHD
    std::string vmdk;   // ... as a sparse VMDK
    std::string aff;    // ... as AFF
    std::string split;  // ... split raw, the first of its .001 .002 .003
    // The Windows 8 profile on FAT16, no partition table (needs the WebCache
    // samples).
    std::string webcache;
    // A user's cache and cookie folders (IeProfileFiles) below
    // kProfileInImage on FAT16, no partition table.
    std::string profile;
    std::string missing;
};

// The images, made on the first call. Empty (with `missing` set) when the
// shared samples are absent.
const TestImages& SharedTestImages();

// The bytes of the file at `path` (empty when it cannot be read), and those
// of the shared sample `name`.
std::string ReadWholeFile(const std::string& path);
std::string SampleBytes(std::string_view name);

// Runs a tool that makes images (mkfs.fat, mcopy, ...); true when it ran and
// exited 0, else `why` says what failed. `environment`: NAME=VALUE pairs.
bool RunImageTool(const std::string& program, const std::vector<std::string>& args,
                  std::string& why, const std::vector<std::string>& environment = {});

// A file of `size` bytes that takes no room (any earlier one removed).
void MakeSparseFile(const std::string& path, std::uint64_t size);

// Makes the parent folders of `path` inside the FAT image `image` (mtools,
// with `env`); a folder that is there already stays.
void MakeFatFolders(const std::string& image, std::string_view path,
                    const std::vector<std::string>& env);

// The first sector of each partition of TestImages::dos, and of ::gpt.
inline constexpr unsigned kDosStarts[] = {2048, 18432, 26624};
inline constexpr unsigned kGptStarts[] = {2048, 10240};

}  // namespace tessaly::test
