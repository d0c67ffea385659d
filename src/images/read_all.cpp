#include "images/read_all.h"

#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "core/evidence/evidence_path.h"
#include "core/evidence/provenance.h"
#include "core/records/record_readers.h"
#include "core/search/index_search.h"
#include "images/disk_image.h"
#include "platform/files.h"

namespace tessaly {
namespace {

// The manifest's outcome of a file of which a table, row or page could not
// be read (its warnings say which).
constexpr std::string_view kPartlyRead = "partly read: see the warnings";

// Hands a source that could not even be found to the sink as unreadable.
void SayUnreadable(const Source& source, const std::string& reason, ReadAllSink& sink) {
    SourceRead read;
    read.name = SourceName(source);
    read.deleted = source.deleted;
    RecordsOutcome outcome;
    outcome.failure = RecordsOutcome::Failure::Unreadable;
    outcome.error = SystemError{EIO, reason};
    read.outcome = outcome.failureText();
    sink.reading(source, read.name);
    sink.sourceRead(read, outcome, outcome.fileNotes(read.name));
}

// Reads what a folder walk finds. A refused file, and a sink that does not
// go on, end the walk.
class FolderReads final : public WalkSink {
  public:
    FolderReads(ReadAllSink& sink, const ReadAllOptions& options, std::atomic<bool>& stop)
        : sink_(sink), options_(options), stop_(stop) {}
    void fileFound(const FoundFile& file) override {
        if (stop_.load(std::memory_order_relaxed)) return;
        outcome.conflict = sink_.conflict(file.location);
        if (!outcome.conflict.empty()) {
            stop_.store(true, std::memory_order_relaxed);
            return;
        }
        if (!ReadWhole(ReadOneSource(PlainFile(file.location), nullptr, sink_, options_))) {
            outcome.allRead = false;
        }
        if (!sink_.goOn()) stop_.store(true, std::memory_order_relaxed);
    }
    void folderNotListed(const std::string& folder, const SystemError& reason) override {
        sink_.folderNotListed(folder, reason);
        outcome.allRead = false;
    }
    ReadAllOutcome outcome;

  private:
    ReadAllSink& sink_;
    const ReadAllOptions& options_;
    std::atomic<bool>& stop_;
};

// Reads what an image's walk finds; what could not be read of the image is
// handed on as a problem.
class ImageReads final : public EvidenceSink {
  public:
    ImageReads(EvidenceTree& tree, ReadAllSink& sink, const ReadAllOptions& options,
               std::atomic<bool>& stop)
        : tree_(tree), sink_(sink), options_(options), stop_(stop) {}
    void fileFound(const Source& file) override {
        if (stop_.load(std::memory_order_relaxed)) return;
        if (!ReadWhole(ReadOneSource(file, &tree_, sink_, options_))) outcome.allRead = false;
        if (!sink_.goOn()) stop_.store(true, std::memory_order_relaxed);
    }
    void problem(const EvidenceProblem& problem) override {
        outcome.allRead = false;
        sink_.problem(problem.text());
    }
    ReadAllOutcome outcome;

  private:
    EvidenceTree& tree_;
    ReadAllSink& sink_;
    const ReadAllOptions& options_;
    std::atomic<bool>& stop_;
};

}  // namespace

bool ReadWhole(const RecordsOutcome& outcome) {
    return outcome.ok() && !outcome.sizeChange && !outcome.partial;
}

RecordsOutcome ReadOneSource(const Source& source, EvidenceTree* tree, ReadAllSink& sink,
                             const ReadAllOptions& options, SourceRead* manifest) {
    SourceRead read;
    read.name = SourceName(source);
    read.deleted = source.deleted;
    read.size = source.size;
    sink.reading(source, read.name);
    RecordsOutcome outcome;
    if (auto opened = OpenSource(source, tree)) {
        read.size = (*opened)->size();
        ProvenRecords proven = ReadRecordsWithProvenance(
            RecordReaders(), **opened, sink.records(),
            {.file = read.name, .fragments = options.fragments, .sourceDeleted = source.deleted});
        outcome = std::move(proven.outcome);
        read.provenance = std::move(proven.provenance);
    } else {
        outcome.failure = RecordsOutcome::Failure::Unreadable;
        outcome.error = opened.error();
    }
    read.records = outcome.records;
    const std::vector<std::string> notes = outcome.fileNotes(read.name);
    if (outcome.ok()) {
        read.outcome = outcome.sizeChange ? notes.back()
                       : outcome.partial  ? std::string(kPartlyRead)
                                          : std::string("ok");
    } else {
        read.outcome = outcome.failureText();
    }
    sink.sourceRead(read, outcome, notes);
    if (manifest) *manifest = std::move(read);
    return outcome;
}

ReadAllOutcome ReadAllBelow(const std::string& root, ReadAllSink& sink,
                            const ReadAllOptions& options, std::atomic<bool>& stop) {
    FolderReads reads(sink, options, stop);
    SearchFolderTree(root, reads, stop);
    return reads.outcome;
}

ReadAllOutcome ReadAllInside(EvidenceTree& tree, ReadAllSink& sink, const ReadAllOptions& options,
                             std::atomic<bool>& stop) {
    ImageReads reads(tree, sink, options, stop);
    SearchEvidenceTree(tree, reads, stop);
    return reads.outcome;
}

ReadAllOutcome ReadAllListed(std::span<const std::string> paths, ReadAllSink& sink,
                             const ReadAllOptions& options, std::atomic<bool>& stop) {
    ReadAllOutcome outcome;
    // Each image opened once, for all of its files listed; or why it could
    // not be.
    struct Image {
        std::unique_ptr<EvidenceTree> tree;
        std::string failure;
    };
    std::map<std::string, Image> images;
    for (const std::string& path : paths) {
        if (stop.load(std::memory_order_relaxed)) break;
        const std::optional<EvidencePath> evidence =
            KindOfPath(path) ? std::nullopt : ParseEvidencePath(path);
        RecordsOutcome read;
        if (!evidence) {
            read = ReadOneSource(PlainFile(path), nullptr, sink, options);
        } else {
            auto [at, added] = images.try_emplace(evidence->image);
            Image& image = at->second;
            if (added) {
                ImageOpened opened = OpenDiskImage(evidence->image);
                image.tree = std::move(opened.tree);
                if (!image.tree) image.failure = evidence->image + ": " + opened.reason;
            }
            EvidenceTree::Located located;
            if (image.tree) located = image.tree->locate(*evidence);
            if (located.file) {
                read = ReadOneSource(*located.file, image.tree.get(), sink, options);
            } else {
                const std::string reason = image.tree ? located.problem : image.failure;
                SayUnreadable(PlainFile(path), reason, sink);
                read.failure = RecordsOutcome::Failure::Unreadable;
            }
        }
        if (!ReadWhole(read)) outcome.allRead = false;
        if (!sink.goOn()) stop.store(true, std::memory_order_relaxed);
    }
    return outcome;
}

}  // namespace tessaly
