/*
 * Gathers case details in a small form dialog and writes the case report on a worker thread.
 * CaseReportDialog fills its three fields from a CaseFields, and fields() reads them back in the
 * same order. WriteCaseReportFile first hashes each openable source that lacks provenance and
 * copies the sources into facts. It then saves through SaveNeverOver while WaitForWorker shows a
 * note. After the join it either stops on a failed save or logs the record count and confirms the
 * path.
 */
#include "gui/records/case_report_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <atomic>
#include <thread>

#include "core/evidence/provenance.h"
#include "core/records/record_table.h"
#include "core/settings/app_log.h"
#include "core/ui/texts.h"
#include "gui/save_file.h"
#include "gui/ui_text.h"
#include "gui/worker_progress.h"
#include "platform/byte_source.h"

namespace tessaly {

CaseReportDialog::CaseReportDialog(const CaseFields& fields, QWidget* parent) : QDialog(parent) {
    setObjectName("dlgCaseReport");
    setWindowTitle(UiText(texts::kCaseReportTitle));
    auto* form = new QFormLayout(this);
    number_ = new QLineEdit(QString::fromStdString(fields.number), this);
    number_->setObjectName("txtCaseNumber");
    examiner_ = new QLineEdit(QString::fromStdString(fields.examiner), this);
    examiner_->setObjectName("txtExaminer");
    notes_ = new QPlainTextEdit(QString::fromStdString(fields.notes), this);
    notes_->setObjectName("txtCaseNotes");
    // Tab moves focus to the next control instead of typing a tab into the notes.
    notes_->setTabChangesFocus(true);
    form->addRow(UiText(texts::kCaseNumberLabel), number_);
    form->addRow(UiText(texts::kExaminerLabel), examiner_);
    form->addRow(UiText(texts::kCaseNotesLabel), notes_);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->setObjectName("boxCaseReport");
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(box);
}

CaseFields CaseReportDialog::fields() const {
    // The brace order must match CaseFields: number, examiner, notes.
    return {number_->text().toStdString(), examiner_->text().toStdString(),
            notes_->toPlainText().toStdString()};
}

bool WriteCaseReportFile(QWidget& parent, const MainWindowServices& services,
                         const std::string& name, CaseReportFacts facts,
                         std::vector<SourceRead> sources, std::shared_ptr<const RecordTable> table,
                         const std::vector<std::string>& readFrom) {
    SaveResult saved;
    std::atomic<bool> finished{false};
    // The worker captures sources, facts, saved and finished by reference; this thread reads them
    // only after join().
    std::jthread worker([&] {
        // A plain file the window has no digests of (its read stopped
        // early) is hashed here, opened for reading only.
        for (SourceRead& source : sources) {
            // Sources that already have digests keep them, and only the others are hashed.
            if (source.provenance) continue;
            auto opened = OpenFileSource(source.name);
            // A source that cannot be opened stays without digests, and the report is still
            // written.
            if (!opened) continue;
            if (auto proven = HashWhole(**opened)) {
                // The size comes from the same pass as the digests, so both describe the same
                // bytes.
                source.size = proven->size;
                source.provenance = *proven;
            }
        }
        // Copied after the hashing loop, so the report carries any digests it just made.
        facts.sources = sources;
        saved = SaveNeverOver(
            name,
            [&](std::ostream& out) {
                WriteCaseReport(out, facts, table->size(),
                                [&](std::size_t i) { return table->at(i); });
            },
            readFrom);
        finished.store(true, std::memory_order_release);
    });
    // Progress stays at 0 with only the note, and the empty callback gives nothing to stop, so the
    // write runs to its end.
    WaitForWorker(parent, "dlgCaseReportProgress", UiText(texts::kCaseReportTitle), 0, finished,
                  [] {
                      return ProgressShown{0, UiText(texts::kWritingCaseReport)};
                  },
                  {});
    worker.join();
    // When the save failed, nothing is logged or confirmed, and false is returned.
    if (!SayIfNotSaved(services.toolkit, name, saved)) return false;
    services.log.write(std::string(texts::kLogCaseReportWritten) + std::to_string(table->size()) +
                       " records) to " + name);
    services.toolkit.messageBox(std::string(texts::kFileSavedAs) + name, MsgIcon::Information,
                                MsgButtons::Ok);
    return true;
}

}  // namespace tessaly
