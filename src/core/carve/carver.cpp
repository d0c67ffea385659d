/*
 * Scans a byte source at every block boundary for index-file records and index-file headers. carve
 * walks a stretch block by block through a ForwardWindow, compares each boundary's first four
 * bytes with the record and header tags and hands matches to candidate. A header goes to
 * indexFile, which reads the declared span through ReadRecords with FileRecords relaying its rows;
 * a lone record is validated and delivered. The known ranges and coveredEnd_ turn finds inside
 * files read whole into skipped counts, and outcome_ keeps counts, the stop state and the first
 * read error, after which carve refuses every further stretch.
 */
#include "core/carve/carver.h"

#include <algorithm>

#include "core/carve/record_validator.h"
#include "core/records/index_dat_format.h"
#include "core/records/record_decode.h"
#include "core/ui/count_text.h"

namespace tessaly {
namespace {

namespace fmt = indexdat;

// The first four bytes of what a boundary may begin, as a number.
constexpr std::uint32_t Tag(std::string_view four) {
    // The first character becomes the low byte, so a tag equals what TagAt reads with Le32 from
    // the same four bytes.
    return static_cast<std::uint32_t>(static_cast<unsigned char>(four[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(four[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(four[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(four[3])) << 24;
}
constexpr std::uint32_t kUrlTag = Tag(fmt::kUrlSignature);
constexpr std::uint32_t kRedirectTag = Tag(fmt::kRedirectSignature);
constexpr std::uint32_t kLeakTag = Tag(fmt::kLeakSignature);
constexpr std::uint32_t kHeaderTag = Tag(fmt::kSignature52);

// What a boundary needs to be looked at: a record's signature and block
// count, or a header up to its length field.
constexpr std::size_t kHeadBytes = fmt::kHeaderFileSize + 4;

std::uint32_t TagAt(const char* p) { return Le32(reinterpret_cast<const unsigned char*>(p)); }

std::uint64_t RoundUp(std::uint64_t offset) {
    // Rounds up to a whole block; with 128-byte blocks, 130 becomes 256 and 256 stays 256.
    return (offset + fmt::kBlockSize - 1) / fmt::kBlockSize * fmt::kBlockSize;
}

}  // namespace

// Hands the records of an index file found whole to the carve's sink, each
// with its place in the source.
class Carver::FileRecords final : public RecordSink {
  public:
    FileRecords(Carver& carver, std::uint64_t base, bool deleted)
        : carver_(carver), base_(base), deleted_(deleted) {}
    bool take(const Record& record) override {
        // Reader offsets count from the file's header; adding base_ gives the place in the source.
        const std::uint64_t at = base_ + record.offset;
        // A record inside a known range is counted rather than delivered, and returning true lets
        // the file's read go on.
        if (carver_.isKnown(at)) {
            ++carver_.outcome_.skipped;
            return true;
        }
        Record r = record;
        // Each row of the file carries the whole file's deleted flag.
        r.sourceDeleted = deleted_;
        carver_.placeInto(at, r);
        // deliver's false, when the sink stopped, ends ReadRecords.
        return carver_.deliver(r);
    }

  private:
    Carver& carver_;
    std::uint64_t base_;
    bool deleted_;
};

Carver::Carver(ByteSource& source, CarveSink& sink, CarveOptions options)
    : source_(source),
      sink_(sink),
      options_(std::move(options)),
      size_(source.size()),
      window_(source, size_, options_.blockBytes) {
    // Blocks hold whole boundaries.
    options_.blockBytes = std::max<std::size_t>(
        fmt::kBlockSize, options_.blockBytes / fmt::kBlockSize * fmt::kBlockSize);
    // In order and merged, so that one look tells whether an offset is in.
    std::vector<ByteRange>& known = options_.known;
    std::sort(known.begin(), known.end(),
              [](const ByteRange& a, const ByteRange& b) { return a.start < b.start; });
    // Compacts in place: empty or inverted ranges are dropped, and a range starting at or before
    // the last kept end, touching included, extends it; [0,10), [10,20), [15,30) become [0,30).
    std::size_t kept = 0;
    for (const ByteRange& r : known) {
        if (r.start >= r.end) continue;
        if (kept != 0 && r.start <= known[kept - 1].end) {
            known[kept - 1].end = std::max(known[kept - 1].end, r.end);
        } else {
            known[kept++] = r;
        }
    }
    known.resize(kept);
}

Carver::~Carver() = default;

bool Carver::carve(const ByteRange& range) {
    // Once stopped or failed, every later stretch is refused.
    if (outcome_.stopped || outcome_.error) return false;
    const std::uint64_t end = std::min(range.end, size_);
    // Scanning starts at the first boundary at or after range.start, but counting starts at
    // range.start, so the bytes before that boundary still count as scanned.
    std::uint64_t at = RoundUp(range.start);
    std::uint64_t counted = range.start;  // the stretch's bytes counted as scanned up to here
    while (at < end) {
        if (options_.stop != nullptr && options_.stop->load(std::memory_order_relaxed)) {
            outcome_.stopped = true;
            return false;
        }
        // A block of the stretch; a candidate reads on past it as it needs.
        const std::uint64_t step = std::min<std::uint64_t>(end - at, options_.blockBytes);
        std::string_view block = window_.view(at, step, static_cast<std::size_t>(step));
        // An empty view ends the stretch quietly when no read error is set, and fails the carve
        // when one is.
        if (block.empty()) {
            if (window_.error().number != 0) return failRead();
            break;
        }
        const std::uint64_t blockEnd = at + block.size();
        std::uint64_t viewAt = at;  // where `block` begins
        for (std::uint64_t b = at; b < blockEnd; b += fmt::kBlockSize) {
            const auto in = static_cast<std::size_t>(b - viewAt);
            // A boundary with fewer bytes left in the view than a signature holds is not looked
            // at.
            if (block.size() - in < fmt::kRecordSignatureLength) break;
            const std::uint32_t tag = TagAt(block.data() + in);
            if (tag != kUrlTag && tag != kRedirectTag && tag != kLeakTag && tag != kHeaderTag) {
                continue;
            }
            // candidate returns true even after the sink stopped the carve, so the stopped state
            // is checked as well.
            if (!candidate(b) || outcome_.stopped) return false;
            // The candidate may have moved the window: the rest of the block,
            // held still, is viewed again.
            viewAt = b + fmt::kBlockSize;
            if (viewAt >= blockEnd) break;
            block = window_.view(viewAt, blockEnd - viewAt,
                                 static_cast<std::size_t>(blockEnd - viewAt));
            if (block.size() < blockEnd - viewAt) {
                if (window_.error().number != 0) return failRead();
                break;  // the source shrank under the read
            }
        }
        // Only bytes since the last count are added, so each byte of a stretch is counted once.
        outcome_.scanned += blockEnd - counted;
        counted = blockEnd;
        at = blockEnd;
        // Progress is reported once per block.
        sink_.passed(at, size_);
    }
    // The bytes after the last boundary of the stretch.
    if (at >= end && counted < end) outcome_.scanned += end - counted;
    return true;
}

bool Carver::candidate(std::uint64_t at) {
    // kHeadBytes covers both a record's block count and a header's length field.
    const std::string_view head = window_.view(at, kHeadBytes, kHeadBytes);
    if (head.empty() && window_.error().number != 0) return failRead();
    // A header is tried first; only bytes that are not a header are weighed as a record.
    if (const auto declared = IndexFileHeaderAt(head)) return indexFile(at, *declared);
    // Gives 0 for a signature that is not a record's, a zero or oversized block count, or a record
    // running past the source's end.
    const std::uint64_t claimed = ClaimedRecordBytes(head, size_ - at);
    if (claimed == 0) return true;
    const std::string_view bytes = window_.view(at, claimed, static_cast<std::size_t>(claimed));
    if (bytes.size() < claimed) {
        if (window_.error().number != 0) return failRead();
        return true;  // the source shrank under the read
    }
    Record r;
    // Validation runs before the skip check, so only records that hold together count as skipped.
    if (ValidateRecord(bytes, r, damage_) == 0) return true;
    // at < coveredEnd_ means the record lies inside the last index file read whole, whose rows
    // came from ReadRecords.
    if (isKnown(at) || at < coveredEnd_) {
        ++outcome_.skipped;
        return true;
    }
    r.file = options_.source;
    r.offset = at;
    r.damage = damage_;
    placeInto(at, r);
    // deliver's result is not needed here: carve checks outcome_.stopped after each candidate.
    deliver(r);
    return true;
}

bool Carver::indexFile(std::uint64_t at, std::uint32_t declared) {
    // A known file's own header, or one inside a file read whole: read as
    // that file.
    if (isKnown(at) || at < coveredEnd_) return true;
    CarvedIndexFile file;
    // A file found at byte 4096 of IMAGE is named "IMAGE@4096".
    file.name = std::string(options_.source) + "@" + std::to_string(at);
    file.offset = at;
    file.declaredSize = declared;
    // length stays 0 and coveredEnd_ does not move, so the file is reported as not read and the
    // boundaries after its header are carved one by one.
    if (declared < fmt::kDataStart) {
        file.notes.push_back("it declares " + std::to_string(declared) +
                             " bytes, less than its header; its blocks are carved one by one");
        sink_.indexFile(file);
        return true;
    }
    // A size off the granule is noted, but the file is still read.
    if (declared % fmt::kFileGranule != 0) {
        file.notes.push_back("it declares " + std::to_string(declared) +
                             " bytes, not a multiple of " + std::to_string(fmt::kFileGranule));
    }
    // Clipped to the source's end: declaring 65536 bytes with 16384 left reads 16384 bytes and
    // adds a note.
    file.length = std::min<std::uint64_t>(declared, size_ - at);
    if (file.length < declared) {
        file.notes.push_back("it declares " + std::to_string(declared) +
                             " bytes; the source ends " + std::to_string(file.length) +
                             " bytes after its header");
    }
    if (options_.space != nullptr) {
        // Without an image space, the file is never marked deleted.
        file.deleted = options_.space->placeOf(at).allocated == false;
    }
    // The slice gives ReadRecords the file's bytes from its header onward, as from a file starting
    // at 0.
    SliceSource slice(source_, at, file.length);
    FileRecords records(*this, at, file.deleted);
    file.outcome = ReadRecords(slice, records, {.file = file.name, .sourceDeleted = file.deleted});
    // coveredEnd_ only grows; later boundaries before it are skipped, since carve goes on scanning
    // inside the file.
    coveredEnd_ = std::max(coveredEnd_, at + file.length);
    ++outcome_.indexFiles;
    sink_.indexFile(file);
    // Only an unreadable source ends the carve; other failures stay in file.outcome, already
    // handed to the sink.
    if (file.outcome.failure == RecordsOutcome::Failure::Unreadable) {
        return fail(at, file.outcome.error);
    }
    return true;
}

bool Carver::isKnown(std::uint64_t offset) const {
    // The last stretch that starts at or before `offset`.
    const auto it =
        std::upper_bound(options_.known.begin(), options_.known.end(), offset,
                         [](std::uint64_t o, const ByteRange& r) { return o < r.start; });
    return it != options_.known.begin() && offset < std::prev(it)->end;
}

void Carver::placeInto(std::uint64_t offset, Record& r) {
    if (options_.space == nullptr) return;
    // The place is kept in place_ while the record is delivered.
    place_ = options_.space->placeOf(offset);
    r.partition = place_.partition;
    r.fsBlock = place_.block;
    r.fsAllocated = place_.allocated;
    // inFile is set only when the place names a file; otherwise it keeps what the record held.
    if (!place_.file.empty()) r.inFile = place_.file;
}

bool Carver::deliver(const Record& r) {
    ++outcome_.records;
    // A sink's false stops the carve for good.
    if (!sink_.take(r)) outcome_.stopped = true;
    return !outcome_.stopped;
}

bool Carver::failRead() { return fail(window_.failedAt(), window_.error()); }

bool Carver::fail(std::uint64_t at, SystemError error) {
    outcome_.error = std::move(error);
    outcome_.errorAt = at;
    return false;
}

CarveOutcome CarveWhole(ByteSource& source, CarveSink& sink, CarveOptions options) {
    Carver carver(source, sink, std::move(options));
    // carve's false needs no handling: stop and error are read from the outcome.
    carver.carve({0, source.size()});
    return carver.outcome();
}

namespace {

// The stretches of the image the index files a search of it finds lie in.
std::vector<ByteRange> KnownIndexFiles(EvidenceTree& tree, ImageSpace& space,
                                       std::vector<EvidenceProblem>& problems,
                                       const std::atomic<bool>& stop) {
    class Found final : public EvidenceSink {
      public:
        explicit Found(std::vector<EvidenceProblem>& problems) : problems_(problems) {}
        // Every file the search yields is kept; its problems go straight into the caller's list.
        void fileFound(const Source& file) override { files.push_back(file); }
        void problem(const EvidenceProblem& problem) override { problems_.push_back(problem); }
        std::vector<Source> files;

      private:
        std::vector<EvidenceProblem>& problems_;
    } found(problems);
    SearchEvidenceTree(tree, found, stop);
    std::vector<ByteRange> known;
    for (const Source& file : found.files) {
        // Each found file adds all its extents, in any order; the Carver's constructor sorts and
        // merges them.
        for (const ByteRange& extent : space.extentsOf(file)) known.push_back(extent);
    }
    return known;
}

// Every stretch of an image's unallocated space, carved as it comes.
class CarveStretches final : public RangeSink {
  public:
    explicit CarveStretches(Carver& carver) : carver_(carver) {}
    bool range(const ByteRange& range) override { return carver_.carve(range); }

  private:
    Carver& carver_;
};

}  // namespace

std::string CarveSummaryText(std::string_view name, const CarveOutcome& outcome, bool grouped) {
    std::string text(name);
    text += ": carved ";
    text += CountOf(outcome.scanned, "byte", grouped);
    text += ": ";
    text += CountOf(outcome.records, "record", grouped);
    text += ", ";
    text += CountOf(outcome.indexFiles, "index file", grouped);
    text += " read whole; ";
    text += CountOf(outcome.skipped, "record", grouped);
    text += " skipped inside index files read whole";
    return text;
}

std::string CarvedIndexFileText(std::string_view source, const CarvedIndexFile& file,
                                bool grouped) {
    std::string text = "Index file at byte ";
    text += grouped ? GroupedCount(file.offset) : std::to_string(file.offset);
    text += " of ";
    text += source;
    text += ": declares ";
    text += grouped ? GroupedCount(file.declaredSize) : std::to_string(file.declaredSize);
    text += " bytes";
    // A length of 0 marks a file declaring less than its header, which gets no "read as" part.
    if (file.length != 0) {
        text += ", read as ";
        text += file.name;
        text += " (";
        text += CountOf(file.outcome.records, "record", grouped);
        text += ')';
    }
    return text;
}

std::string CarveErrorText(std::string_view name, const CarveOutcome& outcome, bool grouped) {
    std::string text = "cannot read ";
    text += name;
    text += " at byte ";
    text += grouped ? GroupedCount(outcome.errorAt) : std::to_string(outcome.errorAt);
    text += ": ";
    if (outcome.error) text += outcome.error->description;
    return text;
}

ImageCarveOutcome CarveImage(EvidenceTree& tree, ImageSpace& space, CarveSink& sink,
                             const ImageCarveOptions& options) {
    ImageCarveOutcome outcome;
    auto image = space.openImage();
    if (!image) {
        outcome.unopened = image.error();
        return outcome;
    }
    // never keeps the search and the walk of unallocated space supplied with a flag when the
    // caller gives none; the Carver gets options.stop itself, possibly null.
    const std::atomic<bool> never{false};
    const std::atomic<bool>& stop = options.stop != nullptr ? *options.stop : never;
    Carver carver(**image, sink,
                  {.source = options.name,
                   .known = KnownIndexFiles(tree, space, outcome.problems, stop),
                   .space = &space,
                   .stop = options.stop});
    if (options.all) {
        carver.carve({0, (*image)->size()});
    } else {
        CarveStretches stretches(carver);
        space.unallocated(stretches, outcome.problems, stop);
    }
    outcome.carve = carver.outcome();
    // A stop raised during the search or the walk of unallocated space, outside the carver's
    // per-block test, still marks the outcome stopped.
    if (stop.load(std::memory_order_relaxed)) outcome.carve.stopped = true;
    return outcome;
}

}  // namespace tessaly
