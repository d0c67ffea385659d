#include "gui/background_work.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <new>
#include <stop_token>

#include "core/evidence/evidence_tree.h"
#include "core/records/record_readers.h"
#include "core/search/index_search.h"
#include "core/settings/app_log.h"
#include "core/ui/texts.h"
#include "images/disk_image.h"
#include "images/read_all.h"
#include "images/target.h"
#include "platform/dos_path.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace tessaly {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kBatchInterval = std::chrono::milliseconds(50);
constexpr std::size_t kContentsBatchRows = 4096;
constexpr std::size_t kFilesBatchRows = 512;

// Elapsed seconds as the log shows them: single precision, two decimals, in
// the user's number format.
std::string Seconds(Clock::time_point start) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    const float seconds = static_cast<float>(ms.count()) / 1000.0f;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(seconds));
    return buf;
}

// The walk checks an atomic flag; this one is raised by the worker thread's
// stop token, or by the walk's own list when it is full.
class StopFlag {
  public:
    explicit StopFlag(std::stop_token token) : callback_(std::move(token), Raise{&raised_}) {}
    const std::atomic<bool>& raised() const { return raised_; }
    std::atomic<bool>& raised() { return raised_; }
    void raise() { raised_.store(true); }

  private:
    struct Raise {
        std::atomic<bool>* flag;
        void operator()() const noexcept { flag->store(true); }
    };
    std::atomic<bool> raised_{false};
    std::stop_callback<Raise> callback_;
};

}  // namespace

// The rows one list takes: every list (files, contents, records) counts its
// rows against a budget of its own of the same size.
class ListBudget {
  public:
    explicit ListBudget(std::size_t rows) : left_(rows) {}
    // False, for good, once the list is full.
    bool take() {
        if (left_ == 0) {
            full_ = true;
            return false;
        }
        --left_;
        return true;
    }
    bool full() const { return full_; }

  private:
    std::size_t left_;
    bool full_ = false;
};

namespace {

// Hands the table read to `records` with its timeline, made here on the
// worker; without memory for the timeline the records stay, with no bars.
void KeepTable(RecordsRead& records, std::shared_ptr<RecordTable> table) {
    try {
        records.timeline = MakeTimeline(*table);
    } catch (const std::bad_alloc&) {
        records.timeline = {};
    }
    records.table = std::move(table);
}

// Runs the walk or the scan, then the last hand-over of its rows; true when
// either ran out of memory. Whatever was handed over before stays.
template <typename Work, typename Flush>
bool RanOutOfMemory(Work&& work, Flush&& flush) {
    bool outOfMemory = false;
    try {
        work();
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    }
    try {
        flush();
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    }
    return outOfMemory;
}

}  // namespace

// Hands rows of a running read to the contents list in batches, and says how
// far the read has come. It stops the read when the list is full or the job
// is asked to stop.
class ContentsBatcher final : public RowSink {
  public:
    ContentsBatcher(BackgroundWork* work, ListBudget& budget, std::stop_token stop)
        : work_(work), budget_(budget), stop_(std::move(stop)) {}
    bool take(const ScanRow& row) override {
        if (stop_.stop_requested() || !budget_.take()) return false;
        work_->readDone_.store(row.position, std::memory_order_relaxed);
        batch_.append(row.bytes, row.position);
        if (batch_.size() >= kContentsBatchRows || Clock::now() - last_ >= kBatchInterval) flush();
        return true;
    }
    bool reached(std::uint64_t position) override {
        work_->readDone_.store(position, std::memory_order_relaxed);
        return !stop_.stop_requested();
    }
    void flush() {
        last_ = Clock::now();
        if (batch_.empty()) return;
        const bool ask = work_->contentsMailbox_.put(
            std::exchange(batch_, ContentsRows{}),
            [](ContentsRows& waiting, ContentsRows&& more) { waiting.appendAll(std::move(more)); });
        if (ask) {
            QMetaObject::invokeMethod(
                work_, [w = work_] { w->deliverContents(); }, Qt::QueuedConnection);
        }
    }

  private:
    BackgroundWork* work_;
    ListBudget& budget_;
    std::stop_token stop_;
    ContentsRows batch_;
    Clock::time_point last_ = Clock::now();
};

// Hands the files a running walk finds to the files list in batches, logs each
// one with its short path, and keeps the status line on the folder walked. A
// folder the walk could not list is only logged: the search goes on quietly.
class FilesBatcher final : public WalkSink {
  public:
    FilesBatcher(BackgroundWork* work, ListBudget& budget, StopFlag& stop)
        : work_(work), log_(work->log_), budget_(budget), stop_(stop) {}

    void enteringFolder(const std::string& base) override {
        batch_.folder = base;
        if (Clock::now() - last_ >= kBatchInterval) flush();
    }
    void fileFound(const FoundFile& file) override {
        const std::string size = FormatSizeKB(file.size);
        if (!take({file.location, size, file.size, nullptr})) return;
        log_.write(std::string(texts::kLogConverting) + file.location +
                   std::string(texts::kLogToDosPath));
        log_.write(std::string(texts::kLogDosPath) + GetDosPath(file.location) + "(" + size +
                   " KB)");
    }
    // A row for the list, logged; false once the list is full (the walk is
    // then stopped).
    bool take(IndexFileRow row) {
        if (!budget_.take()) {
            stop_.raise();
            return false;
        }
        log_.write(std::string(texts::kLogFileFound) + row.location + "(" + row.sizeText + " KB)");
        batch_.rows.push_back(std::move(row));
        if (batch_.rows.size() >= kFilesBatchRows || Clock::now() - last_ >= kBatchInterval)
            flush();
        return true;
    }
    void folderNotListed(const std::string& folder, const SystemError& reason) override {
        log_.write(std::string(texts::kLogNotListed) + folder + ": " + reason.description);
    }
    void flush() {
        last_ = Clock::now();
        if (batch_.rows.empty() && batch_.folder.empty()) return;
        const bool ask = work_->filesMailbox_.put(
            std::exchange(batch_, FilesDelivery{}),
            [](FilesDelivery& waiting, FilesDelivery&& more) {
                waiting.rows.insert(waiting.rows.end(), std::make_move_iterator(more.rows.begin()),
                                    std::make_move_iterator(more.rows.end()));
                if (!more.folder.empty()) waiting.folder = std::move(more.folder);
            });
        if (ask) {
            QMetaObject::invokeMethod(
                work_, [w = work_] { w->deliverFiles(); }, Qt::QueuedConnection);
        }
    }

  private:
    BackgroundWork* work_;
    AppLog& log_;
    ListBudget& budget_;
    StopFlag& stop_;
    FilesDelivery batch_;
    Clock::time_point last_ = Clock::now();
};

// The files a walk of a disk image finds, as rows named by their evidence
// paths; each part of the image that could not be read is logged with where
// it is (the image, a partition, a folder) and why, and counted.
class ImageFilesBatcher final : public EvidenceSink {
  public:
    ImageFilesBatcher(FilesBatcher& files, AppLog& log) : files_(files), log_(log) {}
    void fileFound(const Source& file) override {
        files_.take({SourceName(file), FormatSizeKB(file.size), file.size,
                     std::make_shared<const Source>(file)});
    }
    void problem(const EvidenceProblem& problem) override {
        log_.write(std::string(texts::kLogNotRead) + problem.text());
        ++problems_;
    }
    std::size_t problems() const { return problems_; }

  private:
    FilesBatcher& files_;
    AppLog& log_;
    std::size_t problems_ = 0;
};

BackgroundWork::BackgroundWork(AppLog& log, QObject* parent)
    : QObject(parent), log_(log), rowBudget_(ListRowBudget(UsableMemoryBytes())) {}

BackgroundWork::~BackgroundWork() { stopAndWait(); }

// Runs one job on a fresh worker thread: `work(stop)` gives the job's result,
// then `finish(result, seconds)` is queued to this object's thread.
template <typename Work, typename Finish>
void BackgroundWork::startJob(Work work, Finish finish) {
    const auto start = Clock::now();
    join();
    listOutOfMemory_ = false;
    worker_ = std::jthread([this, work = std::move(work), finish, start](std::stop_token stop) {
        auto result = work(std::move(stop));
        const std::string seconds = Seconds(start);
        QMetaObject::invokeMethod(
            this, [finish, result = std::move(result), seconds] { finish(result, seconds); },
            Qt::QueuedConnection);
    });
}

namespace {

struct WalkResult {
    WalkOutcome outcome;
    bool full = false;
    std::size_t problems = 0;
};

}  // namespace

// The walk, under the list's budget; memory that runs short on the worker ends
// it like a full list, the rows handed over so far kept.
void BackgroundWork::startWalk(const std::string& root, bool image) {
    startJob(
        [this, root, image, rows = rowBudget_](std::stop_token stop) {
            StopFlag flag(std::move(stop));
            ListBudget budget(rows);
            FilesBatcher batcher(this, budget, flag);
            ImageFilesBatcher inImage(batcher, log_);
            WalkResult result;
            const bool outOfMemory = RanOutOfMemory(
                [&] {
                    if (!image) {
                        result.outcome = SearchFolderTree(root, batcher, flag.raised());
                        return;
                    }
                    batcher.enteringFolder(root);
                    ImageOpened opened = OpenDiskImage(root);
                    if (opened.tree) {
                        SearchEvidenceTree(*opened.tree, inImage, flag.raised());
                    } else {
                        inImage.problem({root, opened.reason});
                    }
                },
                [&] { batcher.flush(); });
            result.full = outOfMemory || budget.full();
            result.problems = inImage.problems();
            return result;
        },
        [this](const WalkResult& result, const std::string& seconds) {
            finishWalk(seconds, result.full, result.outcome.rootError, result.problems);
        });
}

// Takes records into a table while the list's budget lasts and the job goes
// on.
class RecordsCollector final : public RecordSink {
  public:
    RecordsCollector(RecordTable& table, ListBudget& budget, std::stop_token stop)
        : table_(table), budget_(budget), stop_(std::move(stop)) {}
    bool take(const Record& record) override {
        if (stop_.stop_requested() || !budget_.take()) return false;
        table_.append(record);
        return true;
    }
    bool reached(std::uint64_t) override { return !stop_.stop_requested(); }

  private:
    RecordTable& table_;
    ListBudget& budget_;
    std::stop_token stop_;
};

namespace {

struct ScanAndRecords {
    ScanOutcome scan;
    RecordsRead records;
    bool contentsFull = false;
};

}  // namespace

OpenedFile OpenToRead(const std::string& path) {
    OpenedFile out;
    Result<std::unique_ptr<ByteSource>> opened = SystemError{};
    // Nothing by that name: perhaps a file inside an image.
    if (!KindOfPath(path)) {
        std::string unreadable;
        std::optional<Target> target = ResolveTarget(path, unreadable);
        if (!target) {
            out.error = SystemError{EIO, unreadable};
            return out;
        }
        if (target->kind == Target::Kind::ImageFile) {
            out.tree = std::move(target->tree);
            out.deleted = target->file->deleted;
            opened = OpenSource(*target->file, out.tree.get());
        }
    }
    if (!out.tree) opened = OpenSource(PlainFile(path), nullptr);
    if (opened) {
        out.bytes = std::move(*opened);
    } else {
        out.error = opened.error();
    }
    return out;
}

// The file is opened by the caller, so that the progress bar knows its size at
// once, and read once on the worker: the raw scan and the records reader take
// turns over it (ReadRowsAndRecordsWith; a WebCache database is scanned
// first, then read), each list under a budget of its own, and the same read
// hashes it. Memory that runs short ends the read like a full list, what
// both lists took so far kept.
void BackgroundWork::startScan(const std::string& path, OpenedFile source) {
    readTotal_.store(source.bytes ? source.bytes->size() : 0);
    readDone_.store(0);
    readFile_.store(0);
    readFiles_.store(0);
    readRecords_.store(0);
    startJob(
        [this, path, source = std::move(source), rows = rowBudget_](std::stop_token stop) {
            ScanAndRecords out;
            auto table = std::make_shared<RecordTable>(path, source.deleted);
            if (!source.bytes) {
                out.scan.ok = false;
                out.scan.error = ScanError::From(source.error);
                out.records.outcome.failure = RecordsOutcome::Failure::Unreadable;
                out.records.outcome.error = source.error;
            } else {
                ListBudget contents(rows), records(rows);
                ContentsBatcher batcher(this, contents, stop);
                RecordsCollector collector(*table, records, stop);
                HashingSource hashed(*source.bytes);
                const bool outOfMemory = RanOutOfMemory(
                    [&] {
                        const IndexFileRead read =
                            ReadRowsAndRecordsWith(RecordReaders(), hashed, batcher, collector,
                                                   {.file = path, .sourceDeleted = source.deleted});
                        out.scan = read.rows;
                        out.records.outcome = read.records;
                        // Digests only of a read that went to its end, as
                        // the command line makes them.
                        if (read.records.failure != RecordsOutcome::Failure::Unreadable &&
                            !read.records.stopped && !read.rows.stopped) {
                            if (Result<Provenance> proven = hashed.finish()) {
                                out.records.provenance = std::move(*proven);
                            }
                        }
                    },
                    [&] { batcher.flush(); });
                out.contentsFull = outOfMemory || contents.full();
                out.records.full = outOfMemory || records.full();
            }
            KeepTable(out.records, std::move(table));
            return out;
        },
        [this](const ScanAndRecords& result, const std::string& seconds) {
            join();
            emit recordsRead(result.records);
            finishScan(result.scan, seconds, result.contentsFull);
        });
}

// Reads many files into one table for a read of all: each file begun in the
// table and in the list of sources, its records while the list's budget
// lasts and the job goes on.
class TableReads final : public ReadAllSink, public RecordSink {
  public:
    TableReads(BackgroundWork* work, RecordTable& table, ListBudget& budget,
               std::vector<SourceOutcome>& sources, std::stop_token stop)
        : work_(work), table_(table), budget_(budget), sources_(sources), stop_(std::move(stop)) {}
    void reading(const Source& source, const std::string& name) override {
        table_.beginSource(name, source.deleted);
        kept_ = 0;
        damaged_ = 0;
        work_->readFile_.fetch_add(1, std::memory_order_relaxed);
        work_->readDone_.store(0, std::memory_order_relaxed);
        work_->readTotal_.store(source.size, std::memory_order_relaxed);
    }
    RecordSink& records() override { return *this; }
    bool take(const Record& record) override {
        if (stop_.stop_requested() || !budget_.take()) return false;
        table_.append(record);
        ++kept_;
        if (!record.damage.empty()) ++damaged_;
        work_->readRecords_.fetch_add(1, std::memory_order_relaxed);
        return true;
    }
    bool reached(std::uint64_t position) override {
        work_->readDone_.store(position, std::memory_order_relaxed);
        return !stop_.stop_requested();
    }
    void sourceRead(const SourceRead& read, const RecordsOutcome& outcome,
                    const std::vector<std::string>& notes) override {
        SourceOutcome& source = sources_.emplace_back();
        source.read = read;
        source.read.records = kept_;  // a stopped read counts what the list kept
        source.failure = outcome.failure;
        source.notes = notes;
        source.damaged = damaged_;
        source.stopped = outcome.stopped;
    }
    bool goOn() const override { return !stop_.stop_requested() && !budget_.full(); }

  private:
    BackgroundWork* work_;
    RecordTable& table_;
    ListBudget& budget_;
    std::vector<SourceOutcome>& sources_;
    std::stop_token stop_;
    std::uint64_t kept_ = 0;
    std::uint64_t damaged_ = 0;
};

namespace {

struct AllRecords {
    RecordsRead records;
    std::size_t notRead = 0;
};

}  // namespace

// Every file is read once on the worker, hashed on the same read, into one
// table; memory that runs short ends the read like a full list, what was
// read kept.
void BackgroundWork::startReadAll(std::vector<std::string> paths) {
    readTotal_.store(0);
    readDone_.store(0);
    readFile_.store(0);
    readFiles_.store(paths.size());
    readRecords_.store(0);
    startJob(
        [this, paths = std::move(paths), rows = rowBudget_](std::stop_token stop) {
            AllRecords out;
            auto table = std::make_shared<RecordTable>();
            ListBudget budget(rows);
            StopFlag flag(stop);
            TableReads reads(this, *table, budget, out.records.sources, stop);
            const bool outOfMemory =
                RanOutOfMemory([&] { ReadAllListed(paths, reads, {}, flag.raised()); }, [] {});
            out.records.full = outOfMemory || budget.full();
            for (const SourceOutcome& source : out.records.sources) {
                if (source.failure != RecordsOutcome::Failure::None) ++out.notRead;
            }
            KeepTable(out.records, std::move(table));
            return out;
        },
        [this](const AllRecords& result, const std::string& seconds) {
            join();
            emit recordsRead(result.records);
            emit readAllFinished(result.records.sources.size(), result.notRead, seconds,
                                 result.records.full || listOutOfMemory_);
        });
}

BackgroundWork::Progress BackgroundWork::progress() const {
    return {readDone_.load(std::memory_order_relaxed), readTotal_.load(),
            readFile_.load(std::memory_order_relaxed), readFiles_.load(std::memory_order_relaxed),
            readRecords_.load(std::memory_order_relaxed)};
}

void BackgroundWork::requestStop() { worker_.request_stop(); }

void BackgroundWork::stopAndWait() {
    worker_.request_stop();
    join();
}

void BackgroundWork::listOutOfMemory() {
    listOutOfMemory_ = true;
    worker_.request_stop();
}

void BackgroundWork::join() {
    if (worker_.joinable()) worker_.join();
}

void BackgroundWork::deliverContents() {
    ContentsRows rows = contentsMailbox_.take();
    emit contentsDelivered(rows);
}

void BackgroundWork::deliverFiles() {
    FilesDelivery delivery = filesMailbox_.take();
    emit filesDelivered(delivery);
}

void BackgroundWork::finishWalk(const std::string& seconds, bool listFull, int rootError,
                                std::size_t problems) {
    join();
    emit walkFinished(seconds, listFull || listOutOfMemory_, rootError, problems);
}

void BackgroundWork::finishScan(const ScanOutcome& outcome, const std::string& seconds,
                                bool listFull) {
    join();
    emit scanFinished(outcome, seconds, listFull || listOutOfMemory_);
}

}  // namespace tessaly
