#pragma once

#include <atomic>
#include <span>
#include <string>
#include <vector>

#include "core/evidence/evidence_tree.h"
#include "core/evidence/source.h"
#include "core/evidence/source_table.h"
#include "core/records/records_reader.h"
#include "images/target.h"
#include "platform/byte_source.h"

// Reading the records of many files in one go: every index file and
// database below a folder or inside a disk image, or every file of a list
// found before. The command line writes them as rows, the window keeps them
// in one table; both read them here.
namespace tessaly {

// Receives what reading many files gives, on the reading thread.
class ReadAllSink {
  public:
    virtual ~ReadAllSink() = default;
    // Before `source`, named `name` (SourceName), is read.
    virtual void reading(const Source& source, const std::string& name) {
        (void)source;
        (void)name;
    }
    // Where the records of every file go.
    virtual RecordSink& records() = 0;
    // One file read, or found unreadable: its manifest line (digests of the
    // same read), the outcome, and what was wrong with it as a whole
    // (RecordsOutcome::fileNotes).
    virtual void sourceRead(const SourceRead& read, const RecordsOutcome& outcome,
                            const std::vector<std::string>& notes) = 0;
    // A folder below the root that could not be listed, or not to its end.
    virtual void folderNotListed(const std::string& folder, const SystemError& reason) {
        (void)folder;
        (void)reason;
    }
    // A part of an image that could not be read (a partition, a folder), or
    // a file of a list that could not be found in its image.
    virtual void problem(const std::string& text) { (void)text; }
    // Why the file at `location` (below a folder) must not be read: it is
    // the output being written. Empty: read it. A refusal ends the reading.
    virtual std::string conflict(const std::string& location) {
        (void)location;
        return {};
    }
    // False once nothing more is wanted (the output failed): the reading
    // ends after the file read.
    virtual bool goOn() const { return true; }
};

struct ReadAllOptions {
    bool fragments = false;  // also the slack of each index file
};

// How reading many files went.
struct ReadAllOutcome {
    // Every file was read whole, every folder and part of an image listed.
    bool allRead = true;
    // The refusal that ended the reading (ReadAllSink::conflict).
    std::string conflict;
};

// Reads one file (a plain file, `tree` null, or a file of `tree`) by the
// reader its content calls for, hashed on the same read, and hands it to
// the sink. The outcome of its read; `read` gets its manifest line.
RecordsOutcome ReadOneSource(const Source& source, EvidenceTree* tree, ReadAllSink& sink,
                             const ReadAllOptions& options, SourceRead* read = nullptr);

// Whether a source's read counts as whole: read, not changed in size, and no
// part of it unreadable.
bool ReadWhole(const RecordsOutcome& outcome);

// Reads every index file and database below the folder `root`, in walk
// order, until `stop` is raised (a conflict and a sink that does not go on
// raise it).
ReadAllOutcome ReadAllBelow(const std::string& root, ReadAllSink& sink,
                            const ReadAllOptions& options, std::atomic<bool>& stop);

// Reads every index file and database inside the image `tree`, in walk
// order, until `stop` is raised.
ReadAllOutcome ReadAllInside(EvidenceTree& tree, ReadAllSink& sink, const ReadAllOptions& options,
                             std::atomic<bool>& stop);

// Reads each of `paths` in turn, until `stop` is raised: plain files, and
// evidence paths into disk images (each image opened once for all its
// files). A path that cannot be resolved is read as unreadable, with the
// reason.
ReadAllOutcome ReadAllListed(std::span<const std::string> paths, ReadAllSink& sink,
                             const ReadAllOptions& options, std::atomic<bool>& stop);

}  // namespace tessaly
