#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "core/evidence/source_table.h"
#include "core/export/case_report.h"
#include "gui/window_services.h"

class QLineEdit;
class QPlainTextEdit;

namespace tessaly {

class RecordTable;

// The case report's dialog ("dlgCaseReport"): the case number, the examiner
// and the notes, filled with what was typed last.
class CaseReportDialog final : public QDialog {
    Q_OBJECT
  public:
    CaseReportDialog(const CaseFields& fields, QWidget* parent);
    CaseFields fields() const;

  private:
    QLineEdit* number_ = nullptr;
    QLineEdit* examiner_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
};

// Writes the case report of every record of `table` as the file `name` on a
// worker, the window waiting with a note shown: each source without its
// digests that is a plain file is hashed first (read only), and the report
// is saved as Export records saves (never over `readFrom`). Says how it
// ended; true when the file was saved.
bool WriteCaseReportFile(QWidget& parent, const MainWindowServices& services,
                         const std::string& name, CaseReportFacts facts,
                         std::vector<SourceRead> sources, std::shared_ptr<const RecordTable> table,
                         const std::vector<std::string>& readFrom);

}  // namespace tessaly
