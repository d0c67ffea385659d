/*
 * Builds a set of disk images from shared sample files, once per build folder. It makes FAT, NTFS
 * and ext4 file systems plus WebCache and profile FATs, then DOS and GPT disks with those file
 * systems copied into their partitions. From the DOS disk it makes E01, VHD, VMDK, AFF and split
 * copies. Every image comes from outside tools; one that cannot be made keeps an empty path and
 * adds a reason to `missing`. Under an exclusive lock, MadeOnce either reads an earlier result
 * from a stamp file or clears the folder and makes everything again.
 */
#include "support/test_images.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "support/ie_profile.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"
#include "support/webcache_samples.h"

namespace tessaly::test {
namespace {

namespace fs = std::filesystem;

// Bumped whenever the images change, so an older set is made again.
constexpr std::string_view kVersion = "tessaly test images 3";

constexpr std::uint64_t kMiB = 1024 * 1024;

// Sample paths are joined under the TESSALY_SHARED_FIXTURES folder fixed at build time.
std::string Sample(std::string_view name) {
    return std::string(TESSALY_SHARED_FIXTURES) + "/" + std::string(name);
}

// Copies the whole of `from` into `to` at byte `at`, `to` otherwise as it is.
void Place(const std::string& from, const std::string& to, std::uint64_t at) {
    // The target is opened for both input and output, so it is neither truncated nor created: only
    // the bytes from `at` onward are overwritten, and the file grows if the source runs past its
    // end.
    std::ifstream in(from, std::ios::binary);
    std::fstream out(to, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(at));
    out << in.rdbuf();
    // A failure throws instead of returning false, so it propagates out of Make rather than
    // leaving a half-filled disk listed as made.
    if (!out) throw std::runtime_error("cannot place " + from + " in " + to);
}

bool MakeFat(const std::string& image, std::string& why) {
    const std::vector<std::string> env{"MTOOLS_SKIP_CHECK=1"};
    MakeSparseFile(image, 8 * kMiB);
    if (!RunImageTool("mkfs.fat", {"-n", "XP", image}, why)) return false;
    // The deleted ones under their names before deletion: FAT keeps them
    // with their first letter lost. Every copy first, so that no deletion
    // frees room a later copy takes.
    for (const PlacedSample& s : kXpProfile) {
        std::string path(s.path);
        // The deleted sample's name starts with '_' in kXpProfile. Replacing the first letter of
        // the file name with 'I' gives the name it had before deletion: ".../UserData/_NDEX.DAT"
        // becomes ".../UserData/INDEX.DAT".
        if (s.deleted) path[path.rfind('/') + 1] = 'I';
        MakeFatFolders(image, path, env);
        if (!RunImageTool("mcopy", {"-i", image, Sample(s.sample), "::/" + path}, why, env))
            return false;
    }
    // A file that is not an index file but whose deleted entry will also read _NDEX.DAT. It is
    // copied after the samples and deleted last.
    const std::string decoy = "Documents and Settings/alice/Desktop/XNDEX.DAT";
    MakeFatFolders(image, decoy, env);
    if (!RunImageTool("mcopy", {"-i", image, Sample("README.md"), "::/" + decoy}, why, env))
        return false;
    for (const PlacedSample& s : kXpProfile) {
        if (!s.deleted) continue;
        std::string path(s.path);
        path[path.rfind('/') + 1] = 'I';
        if (!RunImageTool("mdel", {"-i", image, "::/" + path}, why, env)) return false;
    }
    return RunImageTool("mdel", {"-i", image, "::/" + decoy}, why, env);
}

bool MakeWebCacheFat(const std::string& image, std::string& why) {
    const std::vector<std::string> env{"MTOOLS_SKIP_CHECK=1"};
    const std::string database = WebCacheSample("clean");
    // An empty path from WebCacheSample is taken to mean the samples are absent, and no image is
    // attempted.
    if (database.empty()) {
        why = "the WebCache samples are not in " TESSALY_WEBCACHE_FIXTURES;
        return false;
    }
    MakeSparseFile(image, 32 * kMiB);
    // -F 16 forces FAT16, which this image needs to be described as FAT16.
    if (!RunImageTool("mkfs.fat", {"-F", "16", "-n", "WIN8", image}, why)) return false;
    const std::pair<std::string, std::string_view> files[] = {
        {Sample(kWin8IndexFile.sample), kWin8IndexFile.path}, {database, kWin8WebCache}};
    for (const auto& [from, path] : files) {
        MakeFatFolders(image, path, env);
        if (!RunImageTool("mcopy", {"-i", image, from, "::/" + std::string(path)}, why, env))
            return false;
    }
    return true;
}

// ntfs-3g mounted on a folder for as long as it lives.
class NtfsMount {
  public:
    NtfsMount(const std::string& image, std::string folder, std::string& why)
        : folder_(std::move(folder)) {
        // Success of the ntfs-3g program alone decides mounted(); the folder itself is not
        // checked.
        mounted_ = RunImageTool("ntfs-3g", {image, folder_}, why);
    }
    ~NtfsMount() { unmount(); }
    NtfsMount(const NtfsMount&) = delete;
    NtfsMount& operator=(const NtfsMount&) = delete;
    bool mounted() const { return mounted_; }
    // Unmounts (FUSE writes everything out first); true when it is done.
    bool unmount() {
        if (!mounted_) return true;
        // A plain umount is tried first, and a lazy detach only if that fails. mounted_ stays true
        // only when both fail, so a later call, such as the destructor's, tries again.
        mounted_ = ::umount(folder_.c_str()) != 0 && ::umount2(folder_.c_str(), MNT_DETACH) != 0;
        return !mounted_;
    }

  private:
    std::string folder_;
    bool mounted_ = false;
};

bool MakeProfileFat(const std::string& image, std::string& why) {
    const std::vector<std::string> env{"MTOOLS_SKIP_CHECK=1"};
    MakeSparseFile(image, 16 * kMiB);
    if (!RunImageTool("mkfs.fat", {"-F", "16", "-n", "JOHN", image}, why)) return false;
    const std::string piece = image + ".piece";
    for (const ProfileFile& f : IeProfileFiles()) {
        // No FAT that Windows wrote holds a device's name.
        if (f.path.ends_with("/CON")) continue;
        // The temporary ofstream is closed at the end of this statement, so the bytes are on disk
        // before mcopy reads the piece.
        std::ofstream(piece, std::ios::binary) << f.bytes;
        const std::string path = std::string(kProfileInImage) + "/" + f.path;
        MakeFatFolders(image, path, env);
        if (!RunImageTool("mcopy", {"-i", image, piece, "::/" + path}, why, env)) return false;
    }
    fs::remove(piece);
    return true;
}

bool MakeNtfs(const std::string& image, std::string& why) {
    MakeSparseFile(image, 8 * kMiB);
    if (!RunImageTool("mkntfs", {"-q", "-F", "-f", image}, why)) return false;
    TempDir mountPoint;
    // The mount lives until the function returns, so every early return unmounts through the
    // destructor.
    NtfsMount mount(image, mountPoint.path(), why);
    if (!mount.mounted()) return false;
    // Every file is written before any is removed, so each deleted index file leaves behind an
    // NTFS entry of a file that once existed.
    for (const PlacedSample& s : kWin7Profile) {
        const fs::path at = fs::path(mountPoint.path()) / std::string(s.path);
        fs::create_directories(at.parent_path());
        fs::copy_file(Sample(s.sample), at);
    }
    for (const PlacedSample& s : kWin7Profile) {
        if (s.deleted) fs::remove(fs::path(mountPoint.path()) / std::string(s.path));
    }
    // The explicit unmount is checked because FUSE writes data out on unmount; an image still
    // mounted could lack what was copied.
    if (!mount.unmount()) {
        why = "ntfs-3g could not be unmounted";
        return false;
    }
    return true;
}

bool MakeExt4(const std::string& image, std::string& why) {
    TempDir stage;
    for (const PlacedSample& s : kWineProfile) {
        const fs::path at = fs::path(stage.path()) / std::string(s.path);
        fs::create_directories(at.parent_path());
        fs::copy_file(Sample(s.sample), at);
    }
    fs::remove(image);
    // mke2fs -d fills the new 4M file system from the staged folder, so no mount is needed.
    return RunImageTool("mke2fs", {"-q", "-t", "ext4", "-d", stage.path(), image, "4M"}, why);
}

bool MakeDisk(const std::string& image, const std::string& table, std::uint64_t size,
              std::string& why) {
    MakeSparseFile(image, size);
    const std::string script = image + ".sfdisk";
    std::ofstream(script) << table;
    // The shell is used only for the redirection of the script into sfdisk. The image and script
    // paths are passed as $0 and $1 instead of being pasted into the command text.
    const CliRun run = RunProgram("sh", {"-c", "sfdisk -q \"$0\" < \"$1\"", image, script});
    fs::remove(script);
    if (run.exitCode != 0) {
        // Only the first 300 characters of sfdisk's error are kept, so the note in `missing` stays
        // short.
        why = "sfdisk failed: " + run.err.substr(0, 300);
        return false;
    }
    return true;
}

// The pieces of `image` of `piece` bytes each as NAME.001, NAME.002, ...
std::string Split(const std::string& image, const std::string& base, std::uint64_t piece) {
    std::ifstream in(image, std::ios::binary);
    std::vector<char> buf(piece);
    for (int n = 1;; ++n) {
        // Each read fills the whole buffer except the last, which holds only what is left. The 22
        // MiB DOS disk in 8 MiB pieces gives .001 and .002 of 8 MiB and .003 of 6 MiB.
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got == 0) break;
        const std::string number = std::to_string(n);
        const std::string name =
            base + "." + std::string(3 - std::min<std::size_t>(3, number.size()), '0') + number;
        std::ofstream(name, std::ios::binary).write(buf.data(), static_cast<std::streamsize>(got));
    }
    return base + ".001";
}

// Adds to the note of what could not be made, on one line.
void Note(std::string& missing, const std::string& what, std::string why) {
    if (!missing.empty()) missing += "; ";
    // Newlines become spaces because MadeOnce stores `missing` as a single line of the stamp file.
    std::replace(why.begin(), why.end(), '\n', ' ');
    missing += what + ": " + why;
}

TestImages Make(const std::string& folder) {
    TestImages made;
    // nfury-index.dat serves as the sign that the shared samples are present; without it nothing
    // is attempted and every path stays empty.
    if (!fs::exists(Sample("nfury-index.dat"))) {
        made.missing = "the shared samples are not in " TESSALY_SHARED_FIXTURES;
        return made;
    }
    const std::string at = folder + "/";
    std::string why;
    auto attempt = [&](const std::string& what, std::string& path, const std::string& file,
                       auto make) {
        // `why` is cleared before each attempt so an earlier failure's text cannot leak into a
        // later note; the path is set only on success.
        why.clear();
        if (make(at + file, why)) {
            path = at + file;
        } else {
            Note(made.missing, what, why);
        }
    };
    attempt("FAT", made.fat, "fat.img", MakeFat);
    attempt("NTFS", made.ntfs, "ntfs.img", MakeNtfs);
    attempt("ext4", made.ext4, "ext4.img", MakeExt4);
    attempt("WebCache on FAT", made.webcache, "webcache.img", MakeWebCacheFat);
    attempt("a user's folders on FAT", made.profile, "profile.img", MakeProfileFat);
    // Both partitioned disks need the FAT image, and the DOS disk also needs the ext4 image; NTFS
    // is optional, and without it p3 stays zeros.
    if (made.fat.empty() || made.ext4.empty()) return made;

    const std::string dos = at + "dos.raw";
    // Sizes are in 512-byte sectors. p1 spans 2048 to 18431 (8 MiB, the FAT image), p2 spans 18432
    // to 26623 (4 MiB, the ext4), and p3 spans 26624 to 43007 (8 MiB, the NTFS). The disk ends at
    // 21 MiB, inside the 22 MiB file, and the starts match kDosStarts.
    if (MakeDisk(dos,
                 "label: dos\nstart=2048, size=16384, type=1\nstart=18432, size=8192, type=83\n"
                 "start=26624, size=16384, type=7\n",
                 22 * kMiB, why)) {
        // The ull suffix makes sector times 512 a 64-bit product.
        Place(made.fat, dos, kDosStarts[0] * 512ull);
        Place(made.ext4, dos, kDosStarts[1] * 512ull);
        if (!made.ntfs.empty()) Place(made.ntfs, dos, kDosStarts[2] * 512ull);
        made.dos = dos;
    } else {
        Note(made.missing, "DOS disk", why);
    }
    const std::string gpt = at + "gpt.raw";
    // p1 spans 2048 to 10239 and stays zeros; p2 spans 10240 to 26623 and gets the FAT. That ends
    // at 13 MiB of the 14 MiB file, leaving room for the backup GPT at the end.
    if (MakeDisk(gpt,
                 "label: gpt\nstart=2048, size=8192, type=E3C9E316-0B5C-4DB8-817D-F92DF00215AE\n"
                 "start=10240, size=16384, type=EBD0A0A2-B9E5-4433-87C0-68B6B72699C7\n",
                 14 * kMiB, why)) {
        Place(made.fat, gpt, kGptStarts[1] * 512ull);
        made.gpt = gpt;
    } else {
        Note(made.missing, "GPT disk", why);
    }
    // Every container format below is made from the DOS disk, so none is tried without it.
    if (made.dos.empty()) return made;

    if (RunImageTool(
            "ewfacquire",
            {"-u", "-q", "-t", at + "dos", "-f", "encase6", "-c", "none", "-S", "8MiB", made.dos},
            why)) {
        made.e01 = at + "dos.E01";
    } else {
        Note(made.missing, "E01", why);
    }
    if (RunImageTool("qemu-img",
                     {"convert", "-q", "-f", "raw", "-O", "vpc", made.dos, at + "dos.vhd"}, why)) {
        made.vhd = at + "dos.vhd";
    } else {
        Note(made.missing, "VHD", why);
    }
    if (RunImageTool("qemu-img",
                     {"convert", "-q", "-f", "raw", "-O", "vmdk", made.dos, at + "dos.vmdk"},
                     why)) {
        made.vmdk = at + "dos.vmdk";
    } else {
        Note(made.missing, "VMDK", why);
    }
    if (RunImageTool("affconvert", {"-q", "-o", at + "dos.aff", made.dos}, why)) {
        made.aff = at + "dos.aff";
    } else {
        Note(made.missing, "AFF (afflib-tools)", why);
    }
    // Split uses no outside tool and reports no failure, so `split` is always set once the DOS
    // disk exists.
    made.split = Split(made.dos, at + "split", 8 * kMiB);
    return made;
}

// The paths of a made set, one a line, in the order of TestImages.
std::vector<std::string*> Fields(TestImages& images) {
    // This list fixes the stamp file's line order, and both writing and reading walk it.
    // Reordering it without changing kVersion would read an old stamp into the wrong fields.
    return {&images.fat,      &images.ntfs,    &images.ext4,   &images.dos, &images.gpt,
            &images.e01,      &images.vhd,     &images.vmdk,   &images.aff, &images.split,
            &images.webcache, &images.profile, &images.missing};
}

TestImages MadeOnce() {
    const std::string folder = TESSALY_TEST_IMAGES;
    fs::create_directories(folder);
    // flock with LOCK_EX makes any other test process wait until this one has made or read the
    // images; closing the descriptor releases the lock.
    const int lock = ::open((folder + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0) throw std::runtime_error("cannot lock " + folder);
    TestImages images;
    const std::string stamp = folder + "/made";
    std::ifstream in(stamp);
    std::string line;
    // The stamp is written only after Make returns, so a build cut short leaves no valid stamp and
    // is redone on the next call.
    if (std::getline(in, line) && line == kVersion) {
        for (std::string* field : Fields(images)) std::getline(in, *field);
    } else {
        for (const auto& entry : fs::directory_iterator(folder)) {
            // .lock stays because this process holds it open and locked; everything else, the old
            // stamp included, is removed.
            if (entry.path().filename() != ".lock") fs::remove_all(entry.path());
        }
        images = Make(folder);
        std::ofstream out(stamp);
        out << kVersion << "\n";
        for (std::string* field : Fields(images)) out << *field << "\n";
    }
    ::close(lock);
    return images;
}

}  // namespace

bool RunImageTool(const std::string& program, const std::vector<std::string>& args,
                  std::string& why, const std::vector<std::string>& environment) {
    const CliRun run =
        RunProgram(program, args, {.folder = {}, .stdoutFd = -1, .environment = environment});
    if (run.exitCode == 0) return true;
    // A negative exit code means the tool could not be started or was killed by a signal, and both
    // read as "could not be run". Only standard error goes into `why`.
    why = program + (run.exitCode < 0 ? std::string(" could not be run")
                                      : " failed: " + run.err.substr(0, 300));
    return false;
}

void MakeSparseFile(const std::string& path, std::uint64_t size) {
    // Removing first means no earlier contents survive. resize_file then extends the empty file,
    // and the unwritten range reads as zeros.
    fs::remove(path);
    std::ofstream(path, std::ios::binary).close();
    fs::resize_file(path, size);
}

void MakeFatFolders(const std::string& image, std::string_view path,
                    const std::vector<std::string>& env) {
    // mmd runs once for each prefix before a slash: "a/b/c.dat" gives "::/a" and then "::/a/b".
    // Its result is ignored, so a folder that already exists is no error.
    for (std::size_t slash = path.find('/'); slash != std::string_view::npos;
         slash = path.find('/', slash + 1)) {
        RunProgram("mmd", {"-i", image, "::/" + std::string(path.substr(0, slash))},
                   {.folder = {}, .stdoutFd = -1, .environment = env});
    }
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string SampleBytes(std::string_view name) { return ReadWholeFile(Sample(name)); }

const TestImages& SharedTestImages() {
    // A function-local static is initialised once per process, even with threads; if MadeOnce
    // throws, the next call tries again.
    static const TestImages images = MadeOnce();
    return images;
}

}  // namespace tessaly::test
