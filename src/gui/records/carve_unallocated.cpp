#include "gui/records/carve_unallocated.h"

#include <atomic>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "core/app/session.h"
#include "core/carve/carver.h"
#include "core/records/record_list.h"
#include "core/settings/app_log.h"
#include "core/ui/count_text.h"
#include "core/ui/texts.h"
#include "gui/ui_text.h"
#include "gui/worker_progress.h"
#include "images/disk_image.h"
#include "images/target.h"

namespace tessaly {
namespace {

std::string Str(std::string_view s) { return std::string(s); }

// The most lines of one kind (index files found whole, parts of the image
// not read) the end's message names one by one; the log has them all.
constexpr std::size_t kNamedLines = 10;

// Takes the carved rows into a table while the budget and memory last, and
// keeps how far the carve has come for the progress bar. Runs on the worker;
// the counters are read from the user-interface thread.
class CarvedRows final : public CarveSink {
  public:
    CarvedRows(RecordTable& table, std::size_t budget, const std::atomic<bool>& stop,
               std::string_view image)
        : table_(table), left_(budget), stop_(stop), image_(image) {}
    bool take(const Record& record) override {
        if (stop_.load(std::memory_order_relaxed)) return false;
        if (left_ == 0) {
            full = true;
            return false;
        }
        try {
            table_.append(record);
        } catch (const std::bad_alloc&) {
            full = true;
            return false;
        }
        --left_;
        rows.fetch_add(1, std::memory_order_relaxed);
        return true;
    }
    void indexFile(const CarvedIndexFile& file) override {
        // The log's numbers plain, the message's grouped.
        logged.push_back(CarvedIndexFileText(image_, file));
        indexFiles.push_back(CarvedIndexFileText(image_, file, true));
        for (const std::string& note : file.notes) {
            logged.push_back(file.name + ": " + note);
            indexFiles.push_back(logged.back());
        }
    }
    void passed(std::uint64_t at, std::uint64_t size) override {
        at_.store(at, std::memory_order_relaxed);
        size_.store(size, std::memory_order_relaxed);
    }
    // How far the carve has come, in thousandths of the image.
    int permille() const {
        const std::uint64_t size = size_.load(std::memory_order_relaxed);
        if (size == 0) return 0;
        return static_cast<int>(at_.load(std::memory_order_relaxed) * 1000 / size);
    }

    std::atomic<std::size_t> rows{0};
    bool full = false;  // the budget or memory ran out
    // The index files found whole, as the message and the log say them; the
    // worker's until it has finished.
    std::vector<std::string> indexFiles;
    std::vector<std::string> logged;

  private:
    RecordTable& table_;
    std::size_t left_;
    const std::atomic<bool>& stop_;
    std::string_view image_;
    std::atomic<std::uint64_t> at_{0};
    std::atomic<std::uint64_t> size_{0};
};

// Adds `lines` to the message, at most kNamedLines of them.
void AddLines(std::string& text, const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size() && i < kNamedLines; ++i) {
        text += (i == 0 ? "\r\n\r\n" : "\r\n") + lines[i];
    }
    if (lines.size() > kNamedLines) text += "\r\n...";
}

}  // namespace

std::optional<RecordsRead> CarveUnallocated(QWidget& parent, const MainWindowServices& services,
                                            const std::string& image, std::size_t rowBudget) {
    auto table = std::make_shared<RecordTable>(image);
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    CarvedRows rows(*table, rowBudget, stop, image);
    // The worker's until it has finished.
    std::string unopened;
    ImageCarveOutcome outcome;
    Timeline timeline;
    std::jthread worker([&] {
        std::optional<Target> target = ResolveTarget(image, unopened);
        if (target && (target->kind != Target::Kind::Image || target->tree->space() == nullptr)) {
            unopened = target->kind == Target::Kind::Image ? Str(kNoDiskImages)
                                                           : Str(texts::kCarveNoImage) + image;
            target.reset();
        }
        if (target) {
            outcome = CarveImage(*target->tree, *target->tree->space(), rows,
                                 {.name = image, .stop = &stop});
            if (outcome.unopened) unopened = outcome.unopened->description;
            try {
                timeline = MakeTimeline(*table);
            } catch (const std::bad_alloc&) {
                timeline = {};  // no bars; the records stay
            }
        }
        finished.store(true, std::memory_order_release);
    });

    WaitForWorker(
        parent, "dlgCarveProgress", UiText(texts::kCarveItem), 1000, finished,
        [&] {
            return ProgressShown{rows.permille(),
                                 UiText(texts::kCarvingImage) +
                                     QString::fromStdString(
                                         GroupedCount(rows.rows.load(std::memory_order_relaxed))) +
                                     UiText(texts::kCarvedSoFar)};
        },
        [&] { stop.store(true, std::memory_order_relaxed); });
    worker.join();

    Toolkit& toolkit = services.toolkit;
    if (!unopened.empty()) {
        services.log.write(Str(texts::kLogCarved) + image + ": " + unopened);
        toolkit.messageBox(image + ": " + unopened, MsgIcon::Exclamation, MsgButtons::Ok);
        return std::nullopt;
    }
    const CarveOutcome& carved = outcome.carve;
    services.log.write(Str(texts::kLogCarved) + CarveSummaryText(image, carved));
    std::string text = CarveSummaryText(image, carved, true);
    bool trouble = false;
    if (carved.stopped && !rows.full) {
        trouble = true;
        text += "\r\n\r\n" + Str(texts::kCarveStopped);
        services.log.write(Str(texts::kCarveStopped));
    }
    if (rows.full) {
        trouble = true;
        text += "\r\n\r\n" + ListFullReport(table->size());
        services.log.write(ListFullReport(table->size()));
    }
    if (carved.error) {
        trouble = true;
        text += "\r\n\r\n" + CarveErrorText(image, carved, true);
        services.log.write(CarveErrorText(image, carved));
    }
    for (const std::string& line : rows.logged) services.log.write(line);
    AddLines(text, rows.indexFiles);
    std::vector<std::string> problems;
    for (const EvidenceProblem& problem : outcome.problems) {
        problems.push_back(problem.text());
        services.log.write(problem.text());
    }
    trouble = trouble || !problems.empty();
    AddLines(text, problems);
    toolkit.messageBox(text, trouble ? MsgIcon::Exclamation : MsgIcon::Information, MsgButtons::Ok);

    RecordsRead read;
    read.table = std::move(table);
    read.timeline = std::move(timeline);
    read.full = rows.full;
    return read;
}

}  // namespace tessaly
