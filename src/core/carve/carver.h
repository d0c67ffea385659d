#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/evidence/image_space.h"
#include "core/io/forward_window.h"
#include "core/records/records_reader.h"
#include "platform/byte_source.h"

namespace tessaly {

// An index file found whole: its header at a 128-byte boundary of the
// source, its records read from there as from a file.
struct CarvedIndexFile {
    std::string name;  // its records' Record::file: "SOURCE@OFFSET"
    std::uint64_t offset = 0;
    std::uint32_t declaredSize = 0;  // the length its header declares
    std::uint64_t length = 0;        // the bytes read as the file; 0 when it was not read
    bool deleted = false;            // it lies in blocks no file system has in use
    RecordsOutcome outcome;          // the read's
    // What is wrong with it as a whole ("it declares 65536 bytes; the
    // source ends 16384 bytes after its header").
    std::vector<std::string> notes;
};

// Receives what a carve finds, in source order, on the carving thread.
class CarveSink : public RecordSink {
  public:
    // After the records of `file`, or when it could not be read as one.
    virtual void indexFile(const CarvedIndexFile& file) = 0;
    // After each block: every boundary of the source before `at` has been
    // looked at; the source holds `size` bytes. For a progress bar.
    virtual void passed(std::uint64_t at, std::uint64_t size) {
        static_cast<void>(at);
        static_cast<void>(size);
    }
};

struct CarveOptions {
    std::string_view source = {};  // how the source is named: Record::file of carved records
    // The stretches of the source the records reader reads as index files
    // of their own (those of an image): what lies there is not carved again,
    // only counted. In any order.
    std::vector<ByteRange> known = {};
    // The source is this image: each row says where it lies there.
    ImageSpace* space = nullptr;
    const std::atomic<bool>* stop = nullptr;        // tested once per block read
    std::size_t blockBytes = std::size_t{1} << 20;  // read per step
};

struct CarveOutcome {
    std::uint64_t records = 0;     // rows delivered, those of index files found whole included
    std::uint64_t indexFiles = 0;  // index files found whole and read
    // Records not delivered because they lie inside an index file that is
    // read whole: one of CarveOptions::known, or one found by its header.
    std::uint64_t skipped = 0;
    std::uint64_t scanned = 0;  // bytes of the stretches carved so far
    bool stopped = false;       // the stop flag or the sink ended the carve
    // A read that failed ended the carve: why, and where.
    std::optional<SystemError> error;
    std::uint64_t errorAt = 0;
};

// Finds records in any bytes: at every 128-byte boundary of the source
// (clusters, sectors and memory pages keep that alignment) a URL, REDR or
// LEAK record whose structure holds (ValidateRecord) is a row of status
// Carved, with its offset in the source; an index file's header is an index
// file read whole (ReadRecords over the bytes its header declares), its
// records rows of the statuses the reader gives, named "SOURCE@OFFSET" with
// offsets from its header. A record inside such a file, or inside one of
// the known index files, is skipped and counted instead.
//
// The source is read forward in blocks of CarveOptions::blockBytes; memory
// stays the same whatever the source's size.
class Carver {
  public:
    Carver(ByteSource& source, CarveSink& sink, CarveOptions options);
    ~Carver();
    Carver(const Carver&) = delete;
    Carver& operator=(const Carver&) = delete;

    // Carves the boundaries in [range.start, range.end) (a record found
    // there may run past its end). Stretches come in source order without
    // overlapping. False once the carve has stopped or failed.
    bool carve(const ByteRange& range);
    const CarveOutcome& outcome() const { return outcome_; }

  private:
    class FileRecords;

    // Looks at the candidate at `at`; false when a read failed.
    bool candidate(std::uint64_t at);
    bool indexFile(std::uint64_t at, std::uint32_t declared);
    bool isKnown(std::uint64_t offset) const;
    // Sets the place fields of `r`, whose first byte lies at `offset`.
    void placeInto(std::uint64_t offset, Record& r);
    bool deliver(const Record& r);
    bool fail(std::uint64_t at, SystemError error);
    bool failRead();  // the window's read failed

    ByteSource& source_;
    CarveSink& sink_;
    CarveOptions options_;
    std::uint64_t size_;
    ForwardWindow window_;
    CarveOutcome outcome_;
    std::uint64_t coveredEnd_ = 0;  // where the last index file read whole ends
    std::string damage_;
    ImagePlace place_;  // the place of the record being delivered
};

// Carves every byte of `source`.
CarveOutcome CarveWhole(ByteSource& source, CarveSink& sink, CarveOptions options);

struct ImageCarveOptions {
    std::string_view name = {};  // how the image is named: Record::file of carved records
    bool all = false;            // every byte, not only the unallocated space
    const std::atomic<bool>* stop = nullptr;
};

struct ImageCarveOutcome {
    CarveOutcome carve;
    // What could not be read of the image's structure: the index files a
    // search finds there may be carved again, a file system whose blocks
    // cannot be told apart is carved whole.
    std::vector<EvidenceProblem> problems;
    std::optional<SystemError> unopened;  // the image's bytes could not be opened
};

// What a carve of `name` came to, as the command line ends with it and the
// window says it: "NAME: carved 1048576 bytes: 3 records, 1 index file read
// whole; 2 records skipped inside index files read whole"; `grouped`: the
// numbers grouped as the window writes counts ("1,048,576 bytes").
std::string CarveSummaryText(std::string_view name, const CarveOutcome& outcome,
                             bool grouped = false);
// An index file found whole in `source`: "Index file at byte N of SOURCE:
// declares D bytes, read as NAME (R records)" (without the part after the
// size when it could not be read as one).
std::string CarvedIndexFileText(std::string_view source, const CarvedIndexFile& file,
                                bool grouped = false);
// The read that ended a carve (outcome.error): "cannot read NAME at byte N:
// REASON".
std::string CarveErrorText(std::string_view name, const CarveOutcome& outcome,
                           bool grouped = false);

// Carves the image of `tree`: its unallocated space (ImageSpace::unallocated)
// or every byte, each row with its place there; the index files a search of
// the image finds (SearchEvidenceTree), deleted ones included, are known:
// their records are counted as skipped, since `tessaly-cli records` reads
// them.
ImageCarveOutcome CarveImage(EvidenceTree& tree, ImageSpace& space, CarveSink& sink,
                             const ImageCarveOptions& options);

}  // namespace tessaly
