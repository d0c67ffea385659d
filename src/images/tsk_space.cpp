/*
 * Gives carving a view of a disk image through the Sleuth Kit: the whole image as a ByteSource,
 * the byte stretches that its file systems do not mark as in use, the byte extents of one file,
 * and which partition, block and live file hold a given offset. TskSpace works over SpaceVolume
 * entries and borrows the image, their file systems and the EvidenceTree, all of which must
 * outlive it. The map of which file owns which blocks is built once, on the first placeOf that
 * lands in an allocated block, by walking the whole tree.
 */
#include "images/tsk_space.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>

#include "images/tsk_handles.h"

namespace tessaly {
namespace {

// Blocks whose allocation one call of the Sleuth Kit's block walk asks for:
// what it finds is handed on before the next call, so memory stays small
// however large the file system.
constexpr TSK_DADDR_T kWalkBlocks = TSK_DADDR_T{1} << 20;

// Every byte of the image.
class TskImageSource final : public ByteSource {
  public:
    explicit TskImageSource(TSK_IMG_INFO* img) : img_(img) {}
    Result<std::size_t> readAt(std::uint64_t offset, std::span<unsigned char> into) override {
        // An offset at or past the end, or an empty span, gives 0 bytes rather than an error.
        if (offset >= size() || into.empty()) return std::size_t{0};
        const auto want =
            static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), size() - offset));
        const ssize_t got = tsk_img_read(img_, static_cast<TSK_OFF_T>(offset),
                                         reinterpret_cast<char*>(into.data()), want);
        if (got < 0) {
            return SystemError{EIO, std::string("cannot read byte ")
                                        .append(std::to_string(offset))
                                        .append(" of the image: ")
                                        .append(TskError())};
        }
        return static_cast<std::size_t>(got);
    }
    std::uint64_t size() const override { return static_cast<std::uint64_t>(img_->size); }

  private:
    TSK_IMG_INFO* img_;
};

// Hands stretches on, those that touch joined into one.
class Joiner {
  public:
    explicit Joiner(RangeSink& sink) : sink_(sink) {}
    // False once the sink has said to stop.
    bool add(const ByteRange& range) {
        // Empty or reversed stretches, which clamping against cursor or size can produce, are
        // dropped without breaking a pending join.
        if (range.start >= range.end) return going_;
        // Only exact adjacency merges: [0,512) then [512,1024) becomes [0,1024), while a gap
        // flushes the pending stretch first.
        if (pending_ && pending_->end == range.start) {
            pending_->end = range.end;
            return going_;
        }
        flush();
        pending_ = range;
        return going_;
    }
    bool flush() {
        // Once the sink returns false, going_ stays false and every later stretch is discarded.
        if (pending_ && going_) going_ = sink_.range(*pending_);
        pending_.reset();
        return going_;
    }

  private:
    RangeSink& sink_;
    std::optional<ByteRange> pending_;
    bool going_ = true;
};

// The stretches of one call of the block walk.
struct Collected {
    std::uint64_t fsStart = 0;
    std::uint64_t blockSize = 0;
    std::vector<ByteRange> ranges;
};

TSK_WALK_RET_ENUM CollectBlock(const TSK_FS_BLOCK* block, void* ptr) {
    auto& c = *static_cast<Collected*>(ptr);
    // The block's byte offset in the image: fsStart 1048576, block 10 and blockSize 4096 give
    // 1089536.
    const std::uint64_t start = c.fsStart + std::uint64_t{block->addr} * c.blockSize;
    // Consecutive blocks grow the last stretch, so one call yields few ranges however many blocks
    // it finds.
    if (!c.ranges.empty() && c.ranges.back().end == start) {
        c.ranges.back().end += c.blockSize;
    } else {
        c.ranges.push_back({start, start + c.blockSize});
    }
    return TSK_WALK_CONT;
}

TSK_WALK_RET_ENUM BlockFlags(const TSK_FS_BLOCK* block, void* ptr) {
    *static_cast<int*>(ptr) = block->flags;
    return TSK_WALK_STOP;
}

// The blocks of a file system's files: which file has each run.
struct Owners {
    struct Run {
        TSK_DADDR_T first = 0;
        TSK_DADDR_T end = 0;
        std::size_t file = 0;
    };
    // Runs are sorted by first block, which is what lets ownerOf use upper_bound.
    std::vector<Run> runs;  // in block order once built
    std::vector<std::string> files;
};

class TskSpace final : public ImageSpace {
  public:
    TskSpace(TSK_IMG_INFO* img, std::vector<SpaceVolume> volumes, EvidenceTree& tree)
        : img_(img), volumes_(std::move(volumes)), tree_(tree), owners_(volumes_.size()) {}

    Result<std::unique_ptr<ByteSource>> openImage() override {
        return std::unique_ptr<ByteSource>(std::make_unique<TskImageSource>(img_));
    }

    void unallocated(RangeSink& sink, std::vector<EvidenceProblem>& problems,
                     const std::atomic<bool>& stop) override {
        const auto size = static_cast<std::uint64_t>(img_->size);
        std::vector<const SpaceVolume*> withFs;
        for (const SpaceVolume& v : volumes_) {
            if (v.fs != nullptr) withFs.push_back(&v);
        }
        // Sorting by file system start lets cursor only move forward across the image.
        std::sort(withFs.begin(), withFs.end(), [](const SpaceVolume* a, const SpaceVolume* b) {
            return a->fs->offset < b->fs->offset;
        });
        Joiner joiner(sink);
        // Everything before `cursor` has been handed on or belongs to a file
        // system already walked (partitions of a damaged table may overlap).
        std::uint64_t cursor = 0;
        // Each stretch is clamped to [cursor, size), so bytes already handed on, or inside a file
        // system already walked, are never given twice.
        auto give = [&](std::uint64_t start, std::uint64_t end) {
            return joiner.add({std::max(start, cursor), std::min(end, size)});
        };
        for (const SpaceVolume* v : withFs) {
            TSK_FS_INFO* fs = v->fs;
            const auto fsStart = static_cast<std::uint64_t>(fs->offset);
            // One past the file system's last byte, (last_block + 1) blocks from its start, capped
            // at the image size.
            const std::uint64_t fsEnd =
                std::min(size, fsStart + (std::uint64_t{fs->last_block} + 1) * fs->block_size);
            // The gap before this file system, such as a partition table or space between
            // partitions, is unallocated as a whole.
            if (!give(cursor, fsStart)) return;
            Collected collected{fsStart, fs->block_size, {}};
            // Only blocks the image actually holds are walked.
            const TSK_DADDR_T last = std::min(fs->last_block, fs->last_block_act);
            // Walks in chunks of kWalkBlocks blocks: blocks 0 to 1048575, then from 1048576,
            // checking stop between chunks.
            for (TSK_DADDR_T a = fs->first_block; a <= last; a += kWalkBlocks) {
                // Stopping returns without a flush, so a pending stretch is not handed on.
                if (stop.load(std::memory_order_relaxed)) return;
                collected.ranges.clear();
                const TSK_DADDR_T b = std::min(last, a + kWalkBlocks - 1);
                const auto flags = static_cast<TSK_FS_BLOCK_WALK_FLAG_ENUM>(
                    TSK_FS_BLOCK_WALK_FLAG_UNALLOC | TSK_FS_BLOCK_WALK_FLAG_AONLY);
                // UNALLOC with AONLY asks only for the addresses of unused blocks, without reading
                // their content.
                if (tsk_fs_block_walk(fs, a, b, flags, &CollectBlock, &collected) != 0) {
                    problems.push_back({where(*v), "cannot read which blocks are in use (" +
                                                       TskError() + "); carved whole from block " +
                                                       std::to_string(a)});
                    // After a failed walk, everything from this chunk to the file system's end is
                    // given as unallocated, and this file system is left.
                    if (!give(fsStart + std::uint64_t{a} * fs->block_size, fsEnd)) return;
                    break;
                }
                for (const ByteRange& r : collected.ranges) {
                    if (!give(r.start, r.end)) return;
                }
            }
            // max keeps cursor from moving back when this file system lies inside one walked
            // earlier.
            cursor = std::max(cursor, fsEnd);
        }
        // The pending stretch is handed on only if the sink has not said to stop.
        if (give(cursor, size)) joiner.flush();
    }

    std::vector<ByteRange> extentsOf(const Source& file) override {
        const SpaceVolume* v = numbered(file.partition.number);
        // A file with no file system or no metadata address has no extents.
        if (v == nullptr || v->fs == nullptr || !file.address) return {};
        FilePtr opened(tsk_fs_file_open_meta(v->fs, nullptr, *file.address));
        if (!opened || opened->meta == nullptr) {
            // The error is cleared so that a later TskError does not report it.
            tsk_error_reset();
            return {};
        }
        std::vector<ByteRange> extents;
        forEachRun(*v, opened.get(), [&](TSK_DADDR_T first, TSK_DADDR_T count) {
            const std::uint64_t start = static_cast<std::uint64_t>(v->fs->offset) +
                                        std::uint64_t{first} * v->fs->block_size;
            const std::uint64_t end = start + std::uint64_t{count} * v->fs->block_size;
            // Runs that touch are joined into one extent, as in CollectBlock.
            if (!extents.empty() && extents.back().end == start) {
                extents.back().end = end;
            } else {
                extents.push_back({start, end});
            }
        });
        return extents;
    }

    ImagePlace placeOf(std::uint64_t offset) override {
        ImagePlace place;
        const SpaceVolume* v = nullptr;
        for (const SpaceVolume& candidate : volumes_) {
            // Written as a difference so that start + length cannot overflow; the first volume
            // holding the offset wins.
            if (offset >= candidate.start && offset - candidate.start < candidate.length) {
                v = &candidate;
                break;
            }
        }
        // Outside every partition, the byte counts as unallocated, with no partition named.
        if (v == nullptr) {
            place.allocated = false;
            return place;
        }
        place.partition = v->number;
        TSK_FS_INFO* fs = v->fs;
        // Without a file system, or before its start, only the partition is known and allocated
        // keeps its default.
        if (fs == nullptr || offset < static_cast<std::uint64_t>(fs->offset)) return place;
        const std::uint64_t block =
            (offset - static_cast<std::uint64_t>(fs->offset)) / fs->block_size;
        if (block > fs->last_block) {
            place.allocated = false;  // the slack after the file system
            return place;
        }
        place.block = block;
        int flags = 0;
        const auto walk = static_cast<TSK_FS_BLOCK_WALK_FLAG_ENUM>(TSK_FS_BLOCK_WALK_FLAG_ALLOC |
                                                                   TSK_FS_BLOCK_WALK_FLAG_UNALLOC |
                                                                   TSK_FS_BLOCK_WALK_FLAG_AONLY);
        // A block beyond what the image holds, or a failed walk, leaves allocated undecided.
        if (block > fs->last_block_act ||
            tsk_fs_block_walk(fs, block, block, walk, &BlockFlags, &flags) != 0) {
            tsk_error_reset();
            return place;
        }
        if ((flags & TSK_FS_BLOCK_FLAG_ALLOC) != 0) {
            place.allocated = true;
            // The volume's index comes from its position in volumes_, which matches owners_.
            place.file = ownerOf(static_cast<std::size_t>(v - volumes_.data()), block);
        } else if ((flags & TSK_FS_BLOCK_FLAG_UNALLOC) != 0) {
            place.allocated = false;
        }
        return place;
    }

  private:
    // The first volume with that number, or null when there is none.
    const SpaceVolume* numbered(unsigned number) const {
        for (const SpaceVolume& v : volumes_) {
            if (v.number == number) return &v;
        }
        return nullptr;
    }

    // "disk.E01#p2", or "disk.raw#" for the one file system without a table.
    std::string where(const SpaceVolume& v) const {
        std::string text = tree_.image() + "#";
        if (v.number != 0) text.append("p").append(std::to_string(v.number));
        return text;
    }

    // Calls `each(first block, count)` for each run of the file's content
    // that lies in blocks of its own.
    template <class Each>
    static void forEachRun(const SpaceVolume& v, TSK_FS_FILE* file, Each each) {
        // Uses the file's default attribute; a file without one has no runs.
        const TSK_FS_ATTR* attr = tsk_fs_file_attr_get(file);
        if (attr == nullptr) {
            tsk_error_reset();
            return;
        }
        // Resident content lives inside the metadata and has no blocks of its own.
        if ((attr->flags & TSK_FS_ATTR_NONRES) == 0) return;
        for (const TSK_FS_ATTR_RUN* run = attr->nrd.run; run != nullptr; run = run->next) {
            // Sparse and filler runs hold no blocks, and a run starting past last_block lies
            // outside the file system.
            if ((run->flags & (TSK_FS_ATTR_RUN_FLAG_SPARSE | TSK_FS_ATTR_RUN_FLAG_FILLER)) != 0 ||
                run->len == 0 || run->addr > v.fs->last_block) {
                continue;
            }
            each(run->addr, run->len);
        }
    }

    // The live file whose content has `block` of volume `index`; the map of
    // every live file's runs is made on the first question.
    std::string ownerOf(std::size_t index, TSK_DADDR_T block) {
        if (!ownersMade_) makeOwners();
        const auto& runs = owners_[index].runs;
        // With runs [10,20) and [30,40), block 35 lands after [30,40) and is owned by it, while
        // block 25 lands after [10,20), is at or past its end, and gives an empty name.
        const auto it =
            std::upper_bound(runs.begin(), runs.end(), block,
                             [](TSK_DADDR_T b, const Owners::Run& run) { return b < run.first; });
        if (it == runs.begin() || block >= std::prev(it)->end) return {};
        return owners_[index].files[std::prev(it)->file];
    }

    void makeOwners() {
        // Set first, so a failed or empty walk is never repeated.
        ownersMade_ = true;
        class Live final : public EvidenceVisitor {
          public:
            explicit Live(TskSpace& space) : space_(space) {}
            NameVerdict judge(std::string_view, bool deleted) override {
                // Deleted names are refused, so only live files become owners.
                return deleted ? NameVerdict::No : NameVerdict::Yes;
            }
            bool takesContent(std::string_view, std::string_view) override { return false; }
            void problem(const EvidenceProblem&) override {}
            void fileFound(const Source& file) override {
                for (std::size_t i = 0; i < space_.volumes_.size(); ++i) {
                    const SpaceVolume& v = space_.volumes_[i];
                    if (v.number != file.partition.number || v.fs == nullptr || !file.address) {
                        continue;
                    }
                    FilePtr opened(tsk_fs_file_open_meta(v.fs, nullptr, *file.address));
                    if (!opened || opened->meta == nullptr) {
                        tsk_error_reset();
                        // A file whose metadata cannot be read is skipped.
                        return;
                    }
                    Owners& owners = space_.owners_[i];
                    const std::size_t index = owners.files.size();
                    bool any = false;
                    forEachRun(v, opened.get(), [&](TSK_DADDR_T first, TSK_DADDR_T count) {
                        owners.runs.push_back({first, first + count, index});
                        any = true;
                    });
                    // A file with no runs of its own is not recorded; index was taken before this
                    // push, so its runs already point at it.
                    if (any) owners.files.push_back(file.path);
                    return;
                }
            }

          private:
            TskSpace& space_;
        } live(*this);
        // A stop that never fires lets the walk run through every file.
        const std::atomic<bool> never{false};
        tree_.walk(live, never);
        for (Owners& owners : owners_) {
            // Sorting after the whole walk makes each volume's runs ready for upper_bound.
            std::sort(owners.runs.begin(), owners.runs.end(),
                      [](const Owners::Run& a, const Owners::Run& b) { return a.first < b.first; });
        }
    }

    TSK_IMG_INFO* img_;
    std::vector<SpaceVolume> volumes_;
    EvidenceTree& tree_;
    std::vector<Owners> owners_;  // by volume
    bool ownersMade_ = false;
};

}  // namespace

std::unique_ptr<ImageSpace> MakeTskSpace(TSK_IMG_INFO* img, std::vector<SpaceVolume> volumes,
                                         EvidenceTree& tree) {
    return std::make_unique<TskSpace>(img, std::move(volumes), tree);
}

}  // namespace tessaly
