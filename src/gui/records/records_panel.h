#pragma once

#include <QWidget>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "core/records/record_list.h"
#include "gui/records/cookies_model.h"
#include "gui/records/records_model.h"
#include "gui/records/timeline_bar.h"
#include "gui/widgets.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace tessaly {

// The Records tab: the filter row (text, status, type), the timeline and the
// list. Every change of the filter shows at once.
class RecordsPanel final : public QWidget {
    Q_OBJECT
  public:
    explicit RecordsPanel(QWidget* parent = nullptr);

    RecordsModel& model() { return *model_; }
    CookiesModel& cookies() { return *cookies_; }
    ReportList& cookieTable() { return *cookieTable_; }
    ReportList& table() { return *table_; }
    TimelineBar& timeline() { return *timeline_; }
    QLineEdit& filterField() { return *filter_; }
    QComboBox& statusChoice() { return *status_; }
    QComboBox& typeChoice() { return *type_; }
    QLabel& rangeLabel() { return *range_; }
    QToolButton& clearRangeButton() { return *clearRange_; }

    // `timeline` is MakeTimeline(*table), made where the table was read.
    void setTable(std::shared_ptr<const RecordTable> table, Timeline timeline);
    // Times in this computer's zone or in UTC: the table and the timeline
    // together.
    void setLocalZone(bool local);
    // Cookie rows in place of the records (`table` set), or the records
    // again (nullptr): the filter's text filters either; the status, type
    // and timeline belong to the records.
    void setCookieRows(std::shared_ptr<const CookieTable> table);
    bool cookieRows() const { return cookieTable_->isVisibleTo(this); }
    // The records of the selected rows in their shown order, and of the
    // current row.
    std::vector<std::size_t> selectedRecords() const;
    std::optional<std::size_t> currentRecord() const;
    // "N of M records", or of the cookie rows "N of M cookies".
    QString countText() const;

  signals:
    void shownChanged();

  private:
    void applyFilter();
    void showRange();
    void showColumns();
    void restoreSelection();

    RecordsModel* model_ = nullptr;
    ReportList* table_ = nullptr;
    CookiesModel* cookies_ = nullptr;
    ReportList* cookieTable_ = nullptr;
    QWidget* recordsOnly_ = nullptr;  // the timeline and its range
    TimelineBar* timeline_ = nullptr;
    QLineEdit* filter_ = nullptr;
    QComboBox* status_ = nullptr;
    QComboBox* type_ = nullptr;
    ElidedLabel* range_ = nullptr;
    QToolButton* clearRange_ = nullptr;
    std::vector<std::size_t> keptSelection_;  // across a sort or a filter
    std::optional<std::size_t> keptCurrent_;
};

}  // namespace tessaly
