#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "core/search/files_order.h"
#include "core/search/index_file_row.h"

namespace tessaly {

// The files list: location and size text, and for files inside a disk image
// whether each is deleted and its partition, in discovery (walk) order until
// a column is sorted; rows that tie in the sorted column keep walk order, and
// rows found later take their sorted places.
class FilesModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // By a column (0 location, 1 size, 2 deleted, 3 partition); a column
    // below 0 is walk order again.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // One insert for the whole batch, so a big walk never stalls the list.
    // When memory runs short (std::bad_alloc) the list stays as it was.
    void appendRows(std::vector<IndexFileRow> rows);
    void clear();
    // The row shown at `i`.
    const IndexFileRow& row(int i) const;
    // Every row in walk order (what Save Results writes).
    const std::vector<IndexFileRow>& rows() const { return rows_; }
    // Some row is a file inside a disk image (the Deleted and Partition
    // columns then show).
    bool holdsImageFiles() const { return imageFiles_; }

  private:
    // order_ from the sort column; the views' rows follow their records.
    void resort();

    std::vector<IndexFileRow> rows_;
    std::vector<std::uint32_t> order_;  // shown row -> rows_; empty in walk order
    bool imageFiles_ = false;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

}  // namespace tessaly
