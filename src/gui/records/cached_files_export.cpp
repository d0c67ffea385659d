/*
 * Copies the cached files of the chosen records into a folder the user picks, and refuses any
 * folder that lies within the folder the records were read from. A CacheExportRun is started on
 * this thread. A jthread then takes each record through run.take, while a progress dialog here
 * polls an atomic count and can ask the worker to stop. After the join, the run's counts, the
 * manifest write result, up to kNamedFailures named failures and any early stop are built into one
 * message and one log line.
 */
#include "gui/records/cached_files_export.h"

#include <QProgressDialog>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "core/cache/cache_export.h"
#include "core/cache/files_beside.h"
#include "core/settings/app_log.h"
#include "core/ui/texts.h"
#include "gui/ui_text.h"
#include "gui/widgets.h"
#include "images/target.h"

namespace tessaly {
namespace {

// Turns text constants into owned strings so they can be joined with + into a std::string.
std::string Str(std::string_view s) { return std::string(s); }

// The most files not copied that the end's message names one by one.
constexpr std::size_t kNamedFailures = 10;

}  // namespace

void ExportCachedFiles(QWidget& parent, const MainWindowServices& services,
                       std::shared_ptr<const RecordTable> table,
                       const std::vector<std::size_t>& records) {
    // With no table or no chosen records, nothing is asked and nothing is written.
    if (!table || records.empty()) return;
    Toolkit& toolkit = services.toolkit;
    const std::string folder = toolkit.pickFolder(Str(texts::kExportCachedFilesTitle));
    if (folder.empty()) return;
    const std::string read = FolderOfPath(table->file());
    // This check comes before anything is written, so exported files never land among the files
    // being read.
    if (FolderLiesWithin(folder, read)) {
        toolkit.messageBox(
            Str(texts::kCannotWrite) + folder + Str(texts::kInsideFolderRead) + read + ")",
            MsgIcon::Exclamation, MsgButtons::Ok);
        return;
    }
    std::string failedPath;
    auto started = CacheExportRun::Start(folder, table->file(), failedPath);
    if (!started) {
        toolkit.messageBox(
            Str(texts::kCannotWrite) + failedPath + ": " + started.error().description,
            MsgIcon::Exclamation, MsgButtons::Ok);
        return;
    }
    // The reference stays valid while started lives, and started outlasts the worker's join below.
    CacheExportRun& run = **started;

    // The worker copies; this thread shows how far it has come.
    std::atomic<std::size_t> done{0};
    std::atomic<bool> finished{false};
    // Only the worker writes failures and written; this thread reads them only after join(), which
    // orders the accesses.
    std::vector<std::string> failures;  // the worker's until it has finished
    Result<void> written;
    // The lambda captures these locals by reference. They outlive the worker because it is joined
    // below, and a jthread would also join on destruction.
    std::jthread worker([&](std::stop_token stop) {
        FilesBesideOf beside(table->file());
        for (const std::size_t i : records) {
            if (stop.stop_requested()) break;
            const Record record = table->at(i);
            // A database row's files do not lie beside the database.
            if (!record.table) {
                const auto row = run.take(beside, record);
                // Files counted as missing or unsafe are not named as failures; they appear only
                // in the counts. Only a file that was there but got no exported path is named.
                const bool there = row && row->file.state != CachedFile::State::Missing &&
                                   row->file.state != CachedFile::State::Unsafe;
                if (there && row->exported.empty()) {
                    failures.push_back(Str(texts::kCannotCopy) + row->file.shown + ": " +
                                       row->problem);
                }
            }
            // The count also grows for skipped database rows, so done equals records.size() only
            // when the loop ran to its end.
            done.fetch_add(1, std::memory_order_relaxed);
        }
        written = run.finish();
        // The release pairs with the acquire in the dialog's check, so failures and written are
        // complete once finished reads true.
        finished.store(true, std::memory_order_release);
    });

    QProgressDialog progress(UiText(texts::kCopyingCachedFiles), QObject::tr("Stop"), 0,
                             static_cast<int>(records.size()), &parent);
    progress.setObjectName("dlgCachedFilesProgress");
    progress.setWindowTitle(UiText(texts::kExportCachedFilesTitle));
    WaitForWorker(
        progress, [&] { return finished.load(std::memory_order_acquire); },
        [&] {
            progress.setValue(static_cast<int>(done.load(std::memory_order_relaxed)));
            // Cancelling only requests a stop. The worker breaks before its next record and still
            // calls finish(), so the manifest covers what was copied.
            if (progress.wasCanceled()) worker.request_stop();
        });
    worker.join();
    progress.reset();

    const CacheExportCounts& counts = run.counts();
    std::string text = std::to_string(counts.copied) + Str(texts::kCachedFilesCopiedTo) + folder +
                       "\r\n\r\n" + Str(texts::kCachedFilesMissing) +
                       std::to_string(counts.missing) + Str(texts::kCachedFilesUnsafe) +
                       std::to_string(counts.unsafe) + Str(texts::kCachedFilesNotCopied) +
                       std::to_string(counts.notCopied) + "\r\n" +
                       Str(texts::kCachedFilesManifest) + run.manifestPath();
    bool trouble = !failures.empty() || !written;
    if (!written) {
        text += "\r\n\r\n" + Str(texts::kCannotWrite) + run.manifestPath() + ": " +
                written.error().description;
    }
    for (std::size_t i = 0; i < failures.size() && i < kNamedFailures; ++i)
        text += (i == 0 ? "\r\n\r\n" : "\r\n") + failures[i];
    if (failures.size() > kNamedFailures) text += "\r\n...";
    // For example, stopping after 40 of 100 records gives reached = 40, adds the "stopped at 40 of
    // 100" lines and switches the icon to exclamation.
    if (const std::size_t reached = done.load(); reached < records.size()) {
        trouble = true;
        text += "\r\n\r\n" + Str(texts::kCachedFilesStopped) + std::to_string(reached) +
                Str(texts::kCachedFilesStoppedOf) + std::to_string(records.size()) +
                Str(texts::kCachedFilesStoppedEnd);
    }
    services.log.write(Str(texts::kLogCachedFilesExported) + std::to_string(counts.copied) +
                       " copied) to " + folder + ", manifest " + run.manifestPath());
    toolkit.messageBox(text, trouble ? MsgIcon::Exclamation : MsgIcon::Information, MsgButtons::Ok);
}

}  // namespace tessaly
