#include "gui/files/files_model.h"

#include <algorithm>

#include "core/ui/size_text.h"
#include "core/ui/texts.h"
#include "gui/ui_text.h"

namespace tessaly {

int FilesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FilesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant FilesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const auto& r = rows_[static_cast<std::size_t>(index.row())];
    const bool size = index.column() == 1;
    switch (role) {
        case Qt::DisplayRole:
            return size ? QString::fromStdString(ShownSizeText(r.bytes)) : PathText(r.location);
        case Qt::ToolTipRole:
            // The location's tooltip is its whole text, shown where the list cuts it.
            return size ? QVariant(QString::fromStdString(ExactSizeText(r.bytes))) : QVariant();
        case Qt::TextAlignmentRole:
            return size ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
        default:
            return {};
    }
}

QVariant FilesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return UiText(section == 0 ? texts::kLocationHeader : texts::kSizeHeader);
}

void FilesModel::appendRows(std::vector<IndexFileRow> rows) {
    if (rows.empty()) return;
    // Room first: memory that runs short fails here, before the views hear of new rows.
    const std::size_t needed = rows_.size() + rows.size();
    if (needed > rows_.capacity()) rows_.reserve(std::max(needed, rows_.capacity() * 2));
    const int first = static_cast<int>(rows_.size());
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()),
                 std::make_move_iterator(rows.end()));
    endInsertRows();
}

void FilesModel::clear() {
    beginResetModel();
    rows_.clear();
    rows_.shrink_to_fit();
    endResetModel();
}

}  // namespace tessaly
