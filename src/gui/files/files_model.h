#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "core/search/index_file_row.h"

namespace tessaly {

// The files list: location and size text, in discovery order.
class FilesModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // One insert for the whole batch, so a big walk never stalls the list.
    // When memory runs short (std::bad_alloc) the list stays as it was.
    void appendRows(std::vector<IndexFileRow> rows);
    void clear();
    const IndexFileRow& row(int i) const { return rows_[static_cast<std::size_t>(i)]; }
    const std::vector<IndexFileRow>& rows() const { return rows_; }

  private:
    std::vector<IndexFileRow> rows_;
};

}  // namespace tessaly
