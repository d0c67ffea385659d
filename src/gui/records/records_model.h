#pragma once

#include <QAbstractTableModel>
#include <memory>

#include "core/records/record_list.h"

namespace tessaly {

// The records list over a RecordList: sorting and filtering happen there, so
// a row of this model is a shown row and recordAt() gives its record. No
// proxy stands between the view and this model.
class RecordsModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

    void setTable(std::shared_ptr<const RecordTable> table);
    void clear() { setTable(nullptr); }
    void setFilter(const RecordFilter& filter);
    void setLocalZone(bool local);
    bool localZone() const { return localZone_; }

    const RecordList& list() const { return list_; }
    std::size_t total() const { return list_.total(); }
    // The column a header stands for is hidden when this file's kind has no
    // such time.
    bool columnUsed(int column) const;

  private:
    // Whether a time column shows this computer's zone rather than UTC.
    bool showsLocal(RecordColumn column) const;

    RecordList list_;
    RecordKind kind_ = RecordKind::Cache;
    bool localZone_ = false;
};

}  // namespace tessaly
