// Disk images through the Sleuth Kit: the image, its partitions and their file
// systems, walked name by name and read file by file. Nothing is written:
// the Sleuth Kit opens every image file read only.
#include <tsk/libtsk.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unordered_set>

#include "core/app/ascii_case.h"
#include "images/disk_image.h"
#include "images/ewf_segments.h"
#include "images/tsk_handles.h"
#include "images/tsk_space.h"
#include "platform/files.h"

namespace tessaly {
namespace {

// Seconds between 1601-01-01 (where FILETIME counts from) and 1970-01-01.
constexpr std::int64_t kFileTimeEpochSeconds = 11'644'473'600;

// A file system's time as a FILETIME. FAT keeps the local time of the
// writer, which the Sleuth Kit turned into seconds through this machine's
// zone: turned back the same way, it is the stored clock time again.
StoredTime FsTime(std::time_t seconds, std::uint32_t nanoseconds, bool local) {
    if (seconds == 0 && nanoseconds == 0) return {};
    std::int64_t at = seconds;
    if (local) {
        std::tm parts{};
        if (::localtime_r(&seconds, &parts) == nullptr) return {};
        at = ::timegm(&parts);
    }
    if (at < -kFileTimeEpochSeconds || nanoseconds >= 1'000'000'000) return {};
    StoredTime time;
    time.form = TimeForm::FileTime;
    time.raw =
        static_cast<std::uint64_t>(at + kFileTimeEpochSeconds) * 10'000'000u + nanoseconds / 100;
    time.local = local;
    return time;
}

// A file's content, read through the Sleuth Kit.
class TskFileSource final : public ByteSource {
  public:
    TskFileSource(FilePtr file, std::uint64_t size) : file_(std::move(file)), size_(size) {}
    Result<std::size_t> readAt(std::uint64_t offset, std::span<unsigned char> into) override {
        if (offset >= size_ || into.empty()) return std::size_t{0};
        const auto want =
            static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), size_ - offset));
        const ssize_t got = tsk_fs_file_read(file_.get(), static_cast<TSK_OFF_T>(offset),
                                             reinterpret_cast<char*>(into.data()), want,
                                             TSK_FS_FILE_READ_FLAG_NONE);
        if (got < 0) {
            return SystemError{EIO,
                               "cannot read byte " + std::to_string(offset) + " on: " + TskError()};
        }
        return static_cast<std::size_t>(got);
    }
    std::uint64_t size() const override { return size_; }

  private:
    FilePtr file_;
    std::uint64_t size_;
};

// One file system of the image.
struct Volume {
    Partition partition;
    std::uint64_t length = 0;  // the partition's bytes (the image's without a table)
    FsPtr fs;                  // null when it could not be opened
    std::string problem;       // why not
    bool ignoresCase = false;
    bool localTimes = false;
};

// A folder waiting to be listed, and the chain of folders above it.
struct Folder {
    TSK_INUM_T address = 0;
    std::string path;  // names joined by '/'; empty for the root
    std::shared_ptr<const Folder> parent;
};

bool IsDotName(std::string_view name) { return name == "." || name == ".."; }

// A name as a part of an evidence path: a '/' inside it (only a damaged file
// system holds one) as %2F, so that the path still splits into its names.
std::string PathName(std::string_view name) {
    std::string part;
    for (const char c : name) {
        if (c == '/') {
            part += "%2F";
        } else {
            part += c;
        }
    }
    return part;
}

// An image that is cut short, as it looks to the partition table: as long
// as the table wants, each read past the real end an error. The Sleuth Kit
// refuses a whole DOS table when one partition starts past the end; read
// through this, the partitions before the cut are still read, and each one
// past it fails on its own.
struct StretchedImage {
    TSK_IMG_INFO info;  // first: the Sleuth Kit sees this
    TSK_IMG_INFO* real;
};

ssize_t StretchedRead(TSK_IMG_INFO* img, TSK_OFF_T offset, char* buf, std::size_t length) {
    const TSK_IMG_INFO* real = reinterpret_cast<StretchedImage*>(img)->real;
    if (offset >= real->size) {
        tsk_error_reset();
        tsk_error_set_errno(TSK_ERR_IMG_READ_OFF);
        tsk_error_set_errstr("the image ends at byte %lld", static_cast<long long>(real->size));
        return -1;
    }
    length = static_cast<std::size_t>(
        std::min<TSK_OFF_T>(static_cast<TSK_OFF_T>(length), real->size - offset));
    return tsk_img_read(reinterpret_cast<StretchedImage*>(img)->real, offset, buf, length);
}

void StretchedClose(TSK_IMG_INFO* img) { std::free(img); }

void StretchedStat(TSK_IMG_INFO*, FILE*) {}

// `real` stretched to a length no partition table goes past.
ImagePtr Stretched(TSK_IMG_INFO* real) {
    auto* stretched = static_cast<StretchedImage*>(std::calloc(1, sizeof(StretchedImage)));
    if (stretched == nullptr) throw std::bad_alloc();
    stretched->real = real;
    TSK_IMG_INFO* img =
        tsk_img_open_external(&stretched->info, TSK_OFF_T{1} << 56, real->sector_size,
                              &StretchedRead, &StretchedClose, &StretchedStat);
    if (img == nullptr) std::free(stretched);
    return ImagePtr(img);
}

class TskTree final : public EvidenceTree {
  public:
    // `view` (may be null) is what the volumes read instead of `img`.
    TskTree(std::string image, ImagePtr img, ImagePtr view, VolumesPtr volumes,
            std::vector<Volume> list)
        : image_(std::move(image)),
          img_(std::move(img)),
          view_(std::move(view)),
          volumes_(std::move(volumes)),
          list_(std::move(list)) {
        std::vector<SpaceVolume> space;
        for (const Volume& v : list_) {
            // An image without a partition table or a file system is all
            // outside every partition.
            if (v.partition.number == 0 && !v.fs) continue;
            space.push_back({v.partition.number, v.partition.start, v.length, v.fs.get()});
        }
        space_ = MakeTskSpace(img_.get(), std::move(space), *this);
    }

    ~TskTree() override {
        // File systems before the volumes and the images they read.
        space_.reset();
        list_.clear();
        volumes_.reset();
        view_.reset();
    }

    const std::string& image() const override { return image_; }

    std::vector<std::string> files() const override {
        std::vector<std::string> names;
        for (int i = 0; i < img_->num_img; ++i) names.emplace_back(img_->images[i]);
        if (names.empty()) names.push_back(image_);
        return names;
    }

    void walk(EvidenceVisitor& visitor, const std::atomic<bool>& stop) override {
        for (Volume& volume : list_) {
            if (stop.load(std::memory_order_relaxed)) return;
            if (!volume.fs) {
                // Without a partition the problem is the whole image's.
                const std::string at =
                    volume.partition.number == 0 && volume.partition.fileSystem.empty()
                        ? image_
                        : where(volume, "");
                visitor.problem({at, volume.problem});
                continue;
            }
            Lister lister(*this, volume, visitor, stop, {});
            lister.run();
        }
    }

    Located locate(const EvidencePath& path) override {
        std::string problem;
        Volume* volume = volumeOf(path.partition, problem);
        if (volume == nullptr) return {std::nullopt, problem};
        // The walk itself, led along the path: what it lists there is the
        // answer, so a path always means what find printed.
        Collect collect;
        Lister lister(*this, *volume, collect, never_, GuideOf(path.path));
        lister.run();
        const auto pick = [&](bool exact) -> const Source* {
            const Source* live = nullptr;
            const Source* gone = nullptr;
            for (const Source& s : collect.found) {
                if (exact && s.path != path.path) continue;
                if (path.address && s.address != path.address) continue;
                if (!s.deleted && live == nullptr) live = &s;
                if (s.deleted && gone == nullptr) gone = &s;
            }
            // Without an address only a live file answers: a deleted one is
            // named with its address.
            return live != nullptr ? live : path.address ? gone : nullptr;
        };
        const Source* file = pick(true);
        if (file == nullptr && volume->ignoresCase) file = pick(false);
        if (file != nullptr) return {*file, {}};
        if (!collect.problems.empty()) return {std::nullopt, collect.problems};
        for (const Source& s : collect.found) {
            if (s.deleted && !path.address) {
                return {std::nullopt, "no live file there; a deleted one is " + SourceName(s)};
            }
        }
        return {std::nullopt,
                path.address ? "no such file at that address" : "no such file in the file system"};
    }

    Result<std::vector<Source>> listFiles(const EvidencePath& folder) override {
        std::string problem;
        Volume* volume = volumeOf(folder.partition, problem);
        if (volume == nullptr) return SystemError{ENOENT, problem};
        std::vector<std::string_view> guide =
            folder.path.empty() ? std::vector<std::string_view>{} : GuideOf(folder.path);
        guide.emplace_back();  // every name of the folder itself
        Collect collect;
        Lister lister(*this, *volume, collect, never_, std::move(guide));
        lister.run();
        std::vector<Source> files;
        for (Source& s : collect.found) {
            if (!s.deleted) files.push_back(std::move(s));
        }
        if (files.empty() && !collect.problems.empty()) {
            return SystemError{EIO, collect.problems};
        }
        return files;
    }

    Result<std::unique_ptr<ByteSource>> open(const Source& file) override {
        for (Volume& volume : list_) {
            if (volume.partition.number != file.partition.number || !volume.fs) continue;
            if (!file.address) break;
            FilePtr opened(tsk_fs_file_open_meta(volume.fs.get(), nullptr, *file.address));
            if (!opened || opened->meta == nullptr) {
                return SystemError{EIO, "cannot read its metadata: " + TskError()};
            }
            return std::unique_ptr<ByteSource>(
                std::make_unique<TskFileSource>(std::move(opened), file.size));
        }
        return SystemError{ENOENT, "no such file in the image"};
    }

    ImageSpace* space() override { return space_.get(); }

  private:
    // Takes every file a guided walk lists, and the first problem it meets.
    class Collect final : public EvidenceVisitor {
      public:
        NameVerdict judge(std::string_view, bool) override { return NameVerdict::Yes; }
        bool takesContent(std::string_view, std::string_view) override { return true; }
        void fileFound(const Source& file) override { found.push_back(file); }
        void problem(const EvidenceProblem& problem) override {
            if (problems.empty()) problems = problem.text();
        }
        std::vector<Source> found;
        std::string problems;
    };

    // The names of `path` ("a/b/c"), one per step down, viewing `path`.
    static std::vector<std::string_view> GuideOf(std::string_view path) {
        std::vector<std::string_view> names;
        for (std::size_t at = 0;;) {
            const std::size_t slash = path.find('/', at);
            names.push_back(path.substr(at, slash - at));
            if (slash == std::string_view::npos) return names;
            at = slash + 1;
        }
    }

    // The volume of partition `number` with a file system, or null with
    // `problem` said.
    Volume* volumeOf(unsigned number, std::string& problem) {
        Volume* volume = nullptr;
        for (Volume& v : list_) {
            if (v.partition.number == number) volume = &v;
        }
        if (volume == nullptr) {
            problem = number == 0 ? "the image has a partition table: name a partition (#p1/...)"
                                  : "the image has no partition " + std::to_string(number);
            return nullptr;
        }
        if (!volume->fs) {
            problem = volume->problem;
            return nullptr;
        }
        return volume;
    }

    // "disk.E01#p2" or "disk.E01#p2/Windows/Temp"; "disk.raw#" names the one
    // file system of an image without a partition table.
    std::string where(const Volume& volume, const std::string& path) const {
        if (!path.empty()) return FormatEvidencePath({image_, volume.partition.number, {}, path});
        std::string text = image_ + "#";
        if (volume.partition.number != 0) text += "p" + std::to_string(volume.partition.number);
        return text;
    }

    // Lists one file system depth first; with `guide`, only the names along
    // that path (compared as Volume::ignoresCase allows) are looked at.
    class Lister {
      public:
        Lister(TskTree& tree, Volume& volume, EvidenceVisitor& visitor,
               const std::atomic<bool>& stop, std::vector<std::string_view> guide)
            : tree_(tree),
              volume_(volume),
              fs_(volume.fs.get()),
              visitor_(visitor),
              stop_(stop),
              guide_(std::move(guide)) {}

        void run() {
            std::vector<std::shared_ptr<const Folder>> pending;
            pending.push_back(std::make_shared<const Folder>(Folder{fs_->root_inum, {}, {}}));
            listed_.insert(fs_->root_inum);
            while (!pending.empty() && !stopped()) {
                const std::shared_ptr<const Folder> folder = std::move(pending.back());
                pending.pop_back();
                std::vector<std::shared_ptr<const Folder>> below = list(folder);
                pending.insert(pending.end(), std::make_move_iterator(below.rbegin()),
                               std::make_move_iterator(below.rend()));
            }
        }

      private:
        bool stopped() const { return stop_.load(std::memory_order_relaxed); }

        // Whether `name` at `depth` lies on the guide's path.
        bool onGuide(std::size_t depth, std::string_view name) const {
            if (guide_.empty()) return true;
            if (depth >= guide_.size()) return false;
            if (guide_[depth].empty()) return true;  // any name
            const std::string part = PathName(name);
            return part == guide_[depth] ||
                   (volume_.ignoresCase && EqualNoCase(part, guide_[depth]));
        }

        std::size_t depthOf(const Folder& folder) const {
            if (folder.path.empty()) return 0;
            return static_cast<std::size_t>(
                       std::count(folder.path.begin(), folder.path.end(), '/')) +
                   1;
        }

        // Lists one folder: its files go to the visitor, its subfolders are
        // returned in the order listed.
        std::vector<std::shared_ptr<const Folder>> list(
            const std::shared_ptr<const Folder>& folder) {
            std::vector<std::shared_ptr<const Folder>> below;
            DirPtr dir(tsk_fs_dir_open_meta(fs_, folder->address));
            if (!dir) {
                visitor_.problem(
                    {tree_.where(volume_, folder->path), "cannot list the folder: " + TskError()});
                return below;
            }
            const std::size_t depth = depthOf(*folder);
            const bool lastLevel = !guide_.empty() && depth + 1 == guide_.size();
            std::vector<TSK_INUM_T> deletedListed;
            const std::size_t count = tsk_fs_dir_getsize(dir.get());
            for (std::size_t i = 0; i < count && !stopped(); ++i) {
                const TSK_FS_NAME* name = tsk_fs_dir_get_name(dir.get(), i);
                if (name == nullptr || name->name == nullptr) continue;
                const std::string_view text(name->name);
                if (text.empty() || IsDotName(text) || name->type == TSK_FS_NAME_TYPE_VIRT ||
                    !onGuide(depth, text)) {
                    continue;
                }
                const bool deleted = (name->flags & TSK_FS_NAME_FLAG_UNALLOC) != 0;
                const bool folderName = TSK_FS_IS_DIR_NAME(name->type);
                if (name->type == TSK_FS_NAME_TYPE_VIRT_DIR &&
                    name->meta_addr == TSK_FS_ORPHANDIR_INUM(fs_) && !orphansFit(*folder, text)) {
                    continue;
                }
                // A deleted NTFS name often no longer says what it named.
                const bool unknown = name->type == TSK_FS_NAME_TYPE_UNDEF;
                if (folderName || (unknown && deleted)) {
                    if (!lastLevel && enters(folder, *name, deleted, below)) continue;
                    if (folderName) continue;
                }
                if (!guide_.empty() && !lastLevel) continue;
                const NameVerdict verdict = visitor_.judge(text, deleted);
                if (verdict == NameVerdict::No) continue;
                if (deleted && std::find(deletedListed.begin(), deletedListed.end(),
                                         name->meta_addr) != deletedListed.end()) {
                    continue;  // the same deleted entry found twice (index slack)
                }
                if (fileFound(*folder, *name, deleted, verdict) && deleted) {
                    deletedListed.push_back(name->meta_addr);
                }
            }
            return below;
        }

        // Whether the Sleuth Kit's folder of orphan files is listed: it is
        // made by walking every metadata entry the file system counts, and a
        // damaged superblock can count billions. No file system holds more
        // entries than one per 32 bytes (a FAT directory entry); one that
        // counts more is a problem, and its orphans are not looked for.
        // Neither are those of ext3 and ext4, which clear a deleted file's
        // block map: an orphan there has no content left to read.
        bool orphansFit(const Folder& folder, std::string_view name) {
            if (fs_->ftype == TSK_FS_TYPE_EXT3 || fs_->ftype == TSK_FS_TYPE_EXT4) return false;
            const std::uint64_t bytes = std::uint64_t{fs_->block_count} * fs_->block_size;
            const std::uint64_t entries = fs_->last_inum - fs_->first_inum;
            if (entries <= bytes / 32 + 64) return true;
            visitor_.problem({tree_.where(volume_, join(folder, std::string(name).c_str())),
                              "not listed: the file system counts " + std::to_string(entries) +
                                  " metadata entries, more than its " + std::to_string(bytes) +
                                  " bytes can hold"});
            return false;
        }

        // The metadata a name leads to, when it is still the named file's:
        // a deleted name whose metadata has been taken by a live file leads
        // to that file, and so does one (NTFS) whose entry has been used
        // again since: NTFS counts an entry's sequence number up once when
        // its file is deleted, and again each time the entry is reused.
        FilePtr metadataOf(const TSK_FS_NAME& name, bool deleted) {
            FilePtr file(tsk_fs_file_open_meta(fs_, nullptr, name.meta_addr));
            if (!file || file->meta == nullptr) {
                tsk_error_reset();
                return nullptr;
            }
            if (deleted) {
                const TSK_FS_META& meta = *file->meta;
                if ((meta.flags & TSK_FS_META_FLAG_ALLOC) != 0) return nullptr;
                const std::uint32_t since = (meta.seq - name.meta_seq) & 0xFFFF;
                if ((fs_->flags & TSK_FS_INFO_FLAG_HAVE_SEQ) != 0 && since > 1) return nullptr;
            }
            return file;
        }

        // Queues the folder `name` names, unless it was listed already;
        // true when it names a folder at all.
        bool enters(const std::shared_ptr<const Folder>& folder, const TSK_FS_NAME& name,
                    bool deleted, std::vector<std::shared_ptr<const Folder>>& below) {
            std::string path = join(*folder, name.name);
            if (deleted || name.type == TSK_FS_NAME_TYPE_UNDEF) {
                const FilePtr file = metadataOf(name, deleted);
                if (!file || !TSK_FS_IS_DIR_META(file->meta->type)) return false;
            }
            if (!listed_.insert(name.meta_addr).second) {
                for (const Folder* up = folder.get(); up != nullptr; up = up->parent.get()) {
                    if (up->address == name.meta_addr) {
                        visitor_.problem(
                            {tree_.where(volume_, path),
                             "a folder loop: this folder leads back to " +
                                 (up->path.empty() ? std::string("the root") : up->path)});
                        break;
                    }
                }
                return true;
            }
            below.push_back(
                std::make_shared<const Folder>(Folder{name.meta_addr, std::move(path), folder}));
            return true;
        }

        // Hands the file `name` names to the visitor when its metadata is
        // its own and (IfContent) its first bytes pass; true when handed.
        bool fileFound(const Folder& folder, const TSK_FS_NAME& name, bool deleted,
                       NameVerdict verdict) {
            const FilePtr file = metadataOf(name, deleted);
            if (!file) {
                if (!deleted) {
                    visitor_.problem({tree_.where(volume_, join(folder, name.name)),
                                      "cannot read its metadata"});
                }
                return false;
            }
            const TSK_FS_META& meta = *file->meta;
            if (meta.type != TSK_FS_META_TYPE_REG) return false;
            const auto size = static_cast<std::uint64_t>(std::max<TSK_OFF_T>(meta.size, 0));
            if (verdict == NameVerdict::IfContent) {
                std::array<char, kContentHeadBytes> head{};
                const auto want =
                    static_cast<std::size_t>(std::min<std::uint64_t>(head.size(), size));
                const ssize_t got = want == 0 ? 0
                                              : tsk_fs_file_read(file.get(), 0, head.data(), want,
                                                                 TSK_FS_FILE_READ_FLAG_NONE);
                if (got <= 0) {
                    tsk_error_reset();
                    return false;
                }
                if (!visitor_.takesContent(name.name,
                                           {head.data(), static_cast<std::size_t>(got)})) {
                    return false;
                }
            }
            Source source;
            source.kind = Source::Kind::ImageFile;
            source.image = tree_.image_;
            source.path = join(folder, name.name);
            source.partition = volume_.partition;
            source.address = meta.addr;
            source.deleted = deleted;
            source.sharesPath = !deleted && !livePaths_.insert(source.path).second;
            source.size = size;
            const bool local = volume_.localTimes;
            source.times.created = FsTime(meta.crtime, meta.crtime_nano, local);
            source.times.modified = FsTime(meta.mtime, meta.mtime_nano, local);
            source.times.accessed = FsTime(meta.atime, meta.atime_nano, local);
            source.times.changed = FsTime(meta.ctime, meta.ctime_nano, local);
            visitor_.fileFound(source);
            return true;
        }

        static std::string join(const Folder& folder, const char* name) {
            return folder.path.empty() ? PathName(name) : folder.path + "/" + PathName(name);
        }

        TskTree& tree_;
        Volume& volume_;
        TSK_FS_INFO* fs_;
        EvidenceVisitor& visitor_;
        const std::atomic<bool>& stop_;
        std::vector<std::string_view> guide_;
        std::unordered_set<TSK_INUM_T> listed_;
        std::unordered_set<std::string> livePaths_;  // of the live files listed
    };

    std::string image_;
    ImagePtr img_;
    ImagePtr view_;
    VolumesPtr volumes_;
    std::vector<Volume> list_;
    std::unique_ptr<ImageSpace> space_;
    const std::atomic<bool> never_{false};
};

// Whether the first 64 KiB of a partition are all zero: a partition that
// holds no file system, such as the Microsoft reserved partition.
bool StartsEmpty(const TSK_VS_PART_INFO& part) {
    std::vector<char> head(64 * 1024);
    const auto want = static_cast<std::size_t>(
        std::min<std::uint64_t>(head.size(), std::uint64_t{part.len} * part.vs->block_size));
    const ssize_t got = tsk_vs_part_read(&part, 0, head.data(), want);
    if (got <= 0) {
        tsk_error_reset();
        return false;
    }
    return std::all_of(head.begin(), head.begin() + got, [](char c) { return c == 0; });
}

// The partition table the image begins with, by its marks (a GPT header, a
// DOS boot record's signature); TSK_VS_TYPE_DETECT when it shows none.
TSK_VS_TYPE_ENUM TableKind(TSK_IMG_INFO* img) {
    std::array<char, 1024> head{};
    const ssize_t got = tsk_img_read(img, 0, head.data(), head.size());
    if (got < 512) {
        tsk_error_reset();
        return TSK_VS_TYPE_DETECT;
    }
    if (got >= 520 && std::string_view(head.data() + 512, 8) == "EFI PART") return TSK_VS_TYPE_GPT;
    if (head[510] == '\x55' && head[511] == '\xAA') return TSK_VS_TYPE_DOS;
    return TSK_VS_TYPE_DETECT;
}

void Describe(Volume& volume, FsPtr fs) {
    const TSK_FS_TYPE_ENUM type = fs->ftype;
    volume.partition.fileSystem = tsk_fs_type_toname(type);
    volume.ignoresCase =
        TSK_FS_TYPE_ISNTFS(type) || TSK_FS_TYPE_ISFAT(type) || TSK_FS_TYPE_ISHFS(type);
    volume.localTimes = TSK_FS_TYPE_ISFAT(type);
    volume.fs = std::move(fs);
}

// The container format of the image file at `path` by its marks, as the
// format libraries write them: E01 ("EVF" at the start), VMDK (a sparse
// extent's "KDMV" or a descriptor), VHD ("conectix" at the start of a
// dynamic one, at the end of a fixed one), AFF; anything else, a device
// included, is raw (a split raw image's segments are found either way). The
// Sleuth Kit's own detection would tell the same but leaves the handles of
// every library it tried behind.
TSK_IMG_TYPE_ENUM ContainerKind(const std::string& path) {
    const auto file = OpenFileSource(path);
    if (!file) return TSK_IMG_TYPE_RAW;
    std::array<unsigned char, 512> head{}, tail{};
    const auto gotHead = (*file)->readAt(0, head);
    const std::uint64_t size = (*file)->size();
    const auto gotTail = size >= tail.size() ? (*file)->readAt(size - tail.size(), tail)
                                             : Result<std::size_t>(std::size_t{0});
    const std::string_view start(reinterpret_cast<const char*>(head.data()),
                                 gotHead ? *gotHead : 0);
    const std::string_view end(reinterpret_cast<const char*>(tail.data()), gotTail ? *gotTail : 0);
    using namespace std::string_view_literals;
    if (start.starts_with("EVF\x09\x0D\x0A\xFF\x00"sv)) return TSK_IMG_TYPE_EWF_EWF;
    if (start.starts_with("KDMV"sv) || start.starts_with("COWD"sv) ||
        start.starts_with("# Disk DescriptorFile"sv)) {
        return TSK_IMG_TYPE_VMDK_VMDK;
    }
    if (start.starts_with("conectix"sv) || end.starts_with("conectix"sv)) {
        return TSK_IMG_TYPE_VHD_VHD;
    }
    if (start.starts_with("AFF10\x0D\x0A\x00"sv)) return TSK_IMG_TYPE_AFF_AFF;
    return TSK_IMG_TYPE_RAW;
}

}  // namespace

ImageOpened OpenDiskImage(const std::string& path) {
    ImageOpened opened;
    auto fail = [&opened](ImageOpened::Failure failure, std::string reason) {
        opened.failure = failure;
        opened.reason = std::move(reason);
        return std::move(opened);
    };
    // Only what has an end can be an image: a FIFO would hold the open up.
    const Result<PathKind> kind = KindOfPath(path);
    if (!kind) return fail(ImageOpened::Failure::Unreadable, kind.error().description);
    if (*kind == PathKind::Folder) {
        return fail(ImageOpened::Failure::Unreadable, SystemError::FromNumber(EISDIR).description);
    }
    if (*kind == PathKind::Other) {
        return fail(ImageOpened::Failure::NotAnImage, "not a regular file or block device");
    }
    const TSK_IMG_TYPE_ENUM container =
        *kind == PathKind::RegularFile ? ContainerKind(path) : TSK_IMG_TYPE_RAW;
    ImagePtr img(tsk_img_open_utf8_sing(path.c_str(), container, 0));
    if (!img) return fail(ImageOpened::Failure::Unreadable, TskError());
    if (img->itype == TSK_IMG_TYPE_EWF_EWF) {
        std::vector<std::string> segments;
        for (int i = 0; i < img->num_img; ++i) segments.emplace_back(img->images[i]);
        if (std::string reason; !EwfSegmentsComplete(segments, reason)) {
            return fail(ImageOpened::Failure::Unreadable, reason);
        }
    }

    std::vector<Volume> list;
    ImagePtr view;
    VolumesPtr volumes(tsk_vs_open(img.get(), 0, TSK_VS_TYPE_DETECT));
    std::string tableError = volumes ? std::string() : TskError();
    const TSK_VS_TYPE_ENUM table = volumes ? volumes->vstype : TableKind(img.get());
    if (!volumes && table != TSK_VS_TYPE_DETECT) {
        // Detection keeps its reasons to itself: asked for the one table the
        // image shows, the Sleuth Kit says what is wrong; and a table that
        // goes past the end of a cut image is read through a stretched view.
        VolumesPtr again(tsk_vs_open(img.get(), 0, table));
        tableError = again ? tableError : TskError();
        view = Stretched(img.get());
        if (view) volumes.reset(tsk_vs_open(view.get(), 0, table));
        if (!volumes) {
            tsk_error_reset();
            view.reset();
        }
    }
    if (volumes) {
        unsigned number = 0;
        for (TSK_PNUM_T i = 0; i < volumes->part_count; ++i) {
            const TSK_VS_PART_INFO* part = tsk_vs_part_get(volumes.get(), i);
            if (part == nullptr || (part->flags & TSK_VS_PART_FLAG_ALLOC) == 0) continue;
            Volume volume;
            volume.partition.number = ++number;
            volume.partition.start = std::uint64_t{part->start} * volumes->block_size;
            volume.length = std::uint64_t{part->len} * volumes->block_size;
            if (volume.partition.start >= static_cast<std::uint64_t>(img->size)) {
                volume.problem = "the partition starts at byte " +
                                 std::to_string(volume.partition.start) +
                                 ", past the end of the image at byte " + std::to_string(img->size);
                list.push_back(std::move(volume));
                continue;
            }
            FsPtr fs(tsk_fs_open_vol(part, TSK_FS_TYPE_DETECT));
            if (fs) {
                Describe(volume, std::move(fs));
            } else {
                const std::string error = TskError();
                if (StartsEmpty(*part)) continue;
                volume.problem = "cannot open the file system of the partition at byte " +
                                 std::to_string(volume.partition.start) + ": " + error;
            }
            list.push_back(std::move(volume));
        }
        if (number == 0) {
            Volume none;
            none.problem = "the partition table lists no partition";
            list.push_back(std::move(none));
        }
    } else {
        FsPtr fs(tsk_fs_open_img(img.get(), 0, TSK_FS_TYPE_DETECT));
        Volume volume;
        volume.length = static_cast<std::uint64_t>(img->size);
        if (fs) {
            Describe(volume, std::move(fs));
        } else {
            const std::string fsError = TskError();
            if (table != TSK_VS_TYPE_DETECT) {
                volume.problem = "cannot read the partition table: " + tableError;
            } else if (img->itype == TSK_IMG_TYPE_RAW) {
                return fail(ImageOpened::Failure::NotAnImage,
                            "no partition table or file system found");
            } else {
                volume.problem = "no partition table or file system found: " + fsError;
            }
        }
        list.push_back(std::move(volume));
    }
    opened.tree = std::make_unique<TskTree>(path, std::move(img), std::move(view),
                                            std::move(volumes), std::move(list));
    return opened;
}

bool ReadsDiskImages() { return true; }

}  // namespace tessaly
