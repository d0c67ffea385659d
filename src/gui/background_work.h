#pragma once

#include <QObject>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/evidence/provenance.h"
#include "core/evidence/source_table.h"
#include "core/extract/contents_rows.h"
#include "core/extract/scanner.h"
#include "core/records/record_list.h"
#include "core/search/index_file_row.h"
#include "gui/mailbox.h"
#include "platform/byte_source.h"

namespace tessaly {

class AppLog;
class EvidenceTree;

// What a scan reads: a plain file, or a file inside a disk image read through
// the image (the tree is kept open while its file is read). Opened by the
// caller; `error` says why it could not be.
struct OpenedFile {
    std::shared_ptr<ByteSource> bytes;
    SourceError error;
    std::shared_ptr<EvidenceTree> tree;
    bool deleted = false;  // a deleted file inside an image
};

// Opens what `path` names for a read: the file at `path`, else the file
// inside a disk image its evidence path names (ResolveTarget).
OpenedFile OpenToRead(const std::string& path);

// What a running walk has found since the list last took its rows.
struct FilesDelivery {
    std::vector<IndexFileRow> rows;
    std::string folder;  // the folder being walked, for the status line
};

// One file of a read of all files: its line of the sources list (digests of
// the same read) and how its read went.
struct SourceOutcome {
    SourceRead read;
    RecordsOutcome::Failure failure = RecordsOutcome::Failure::None;
    std::vector<std::string> notes;  // what was wrong with the file as a whole
    std::uint64_t damaged = 0;       // records with damage
    bool stopped = false;            // the read ended inside this file
};

// The records of the file a scan read, read with its raw rows on the same
// worker, or of every file a read of all read (`sources`). `full`: the read stopped at the row
// budget or when memory ran short; the records read so far are kept.
struct RecordsRead {
    std::shared_ptr<const RecordTable> table;
    // The digests of the file, made by the same read, when it was read to its
    // end.
    std::optional<Provenance> provenance;
    Timeline timeline;  // made on the worker too, to spare the user-interface thread
    RecordsOutcome outcome;
    bool full = false;
    // Read all: each file begun, in the order read; empty for one file.
    std::vector<SourceOutcome> sources;
};

// The window's long jobs, the walk for index files and the scan of one file,
// run here on a worker thread, one at a time. Rows travel to the user-interface
// thread in batches through a mailbox; every signal is emitted on the
// user-interface thread, rows before the end of their job, so a slot may
// take the rows it is handed (they are the slot's to move from).
class BackgroundWork final : public QObject {
    Q_OBJECT
  public:
    explicit BackgroundWork(AppLog& log, QObject* parent = nullptr);
    // Stops a running job and waits for its thread.
    ~BackgroundWork() override;

    // Walks the folder tree under `root`, or the disk image `root` when
    // `image` (each of its partitions; a part that cannot be read is logged
    // with its reason and counted, the rest still walked); each file found is
    // logged.
    void startWalk(const std::string& root, bool image = false);
    // Reads one file, `path` as the user names it, for its entries and its
    // records at once, hashing it on the same read.
    void startScan(const std::string& path, OpenedFile source);
    // Reads every one of `paths` (plain files and evidence paths) into one
    // records table, each hashed on the same read (ReadAllListed).
    void startReadAll(std::vector<std::string> paths);
    // Asks the running job to stop at its next check; it still ends with its
    // finished signal.
    void requestStop();
    // Stops the running job and waits for its thread. Its finished signal
    // still comes, later, from the event loop.
    void stopAndWait();
    // How far a running read has come in its file: the position reached and
    // the size of the file as it was opened; polled from the user-interface
    // thread.
    struct Progress {
        std::uint64_t done = 0;
        std::uint64_t total = 0;
        // Read all: the file being read (from 1), of how many, and the
        // records so far.
        std::size_t file = 0;
        std::size_t files = 0;
        std::uint64_t records = 0;
    };
    Progress progress() const;

    // A job runs or its end has not been reported yet.
    bool busy() const { return worker_.joinable(); }

    // The most rows a job hands to each list: past them it stops and ends as
    // a full list. Set from the usable memory; smaller by tests. A running
    // job keeps the budget it started with.
    void setRowBudget(std::size_t rows) { rowBudget_ = rows; }
    std::size_t rowBudget() const { return rowBudget_; }
    // The list found no memory for rows just delivered (it stays as it was):
    // the running job stops and ends as a full list.
    void listOutOfMemory();

  signals:
    void filesDelivered(tessaly::FilesDelivery& delivery);
    void contentsDelivered(tessaly::ContentsRows& rows);
    // `seconds` is the elapsed time as the log shows it ("0.25"). `listFull`:
    // the job stopped because its list took no more rows (the row budget, or
    // memory that ran short here or on the worker); the rows delivered so far
    // stay.
    // `rootError`: the system's error number when the root could not be
    // opened as a folder, else 0. `problems`: the parts of a disk image that
    // could not be read.
    void walkFinished(const std::string& seconds, bool listFull, int rootError,
                      std::size_t problems);
    // Just before scanFinished, with the records of the scanned file.
    void recordsRead(const tessaly::RecordsRead& records);
    void scanFinished(const tessaly::ScanOutcome& outcome, const std::string& seconds,
                      bool listFull);
    // After recordsRead of a read of all files: how many files were begun,
    // how many of them could not be read, and whether the records list
    // was full.
    void readAllFinished(std::size_t filesRead, std::size_t notRead, const std::string& seconds,
                         bool listFull);

  private:
    template <typename Work, typename Finish>
    void startJob(Work work, Finish finish);
    void deliverFiles();
    void deliverContents();
    void finishWalk(const std::string& seconds, bool listFull, int rootError, std::size_t problems);
    void finishScan(const ScanOutcome& outcome, const std::string& seconds, bool listFull);
    void join();

    friend class FilesBatcher;
    friend class ImageFilesBatcher;
    friend class ContentsBatcher;
    friend class TableReads;

    std::atomic<std::uint64_t> readDone_{0};
    std::atomic<std::uint64_t> readTotal_{0};
    std::atomic<std::size_t> readFile_{0};
    std::atomic<std::size_t> readFiles_{0};
    std::atomic<std::uint64_t> readRecords_{0};

    AppLog& log_;
    std::size_t rowBudget_;
    // Set on this thread when a delivery found no memory; cleared per job.
    bool listOutOfMemory_ = false;
    Mailbox<ContentsRows> contentsMailbox_;
    Mailbox<FilesDelivery> filesMailbox_;
    // Last, so that it is stopped and joined before the mailboxes go.
    std::jthread worker_;
};

}  // namespace tessaly
