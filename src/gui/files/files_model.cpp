#include "gui/files/files_model.h"

#include <algorithm>

#include "core/ui/size_text.h"
#include "core/ui/texts.h"
#include "gui/ui_text.h"

namespace tessaly {

int FilesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

namespace {

constexpr FilesColumn kColumns[] = {FilesColumn::Location, FilesColumn::Size, FilesColumn::Deleted,
                                    FilesColumn::Partition};
constexpr int kColumnCount = static_cast<int>(std::size(kColumns));

// A file inside an image: "Yes" when deleted, its partition's number (empty
// without a partition table); nothing for a file of a folder.
QVariant ImageCell(const IndexFileRow& r, FilesColumn column) {
    if (!r.inImage) return {};
    if (column == FilesColumn::Deleted)
        return r.inImage->deleted ? UiText(texts::kDeletedYes) : QString();
    const unsigned partition = r.inImage->partition.number;
    return partition == 0 ? QString() : QString::number(partition);
}

}  // namespace

int FilesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant FilesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const auto& r = row(index.row());
    if (index.column() >= 2) {
        return role == Qt::DisplayRole ? ImageCell(r, kColumns[index.column()]) : QVariant();
    }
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
    constexpr std::string_view kHeaders[] = {texts::kLocationHeader, texts::kSizeHeader,
                                             texts::kDeletedHeader, texts::kPartitionHeader};
    return section >= 0 && section < kColumnCount ? UiText(kHeaders[section]) : QVariant();
}

void FilesModel::appendRows(std::vector<IndexFileRow> rows) {
    if (rows.empty()) return;
    // Room first: memory that runs short fails here, before the views hear of new rows.
    const std::size_t needed = rows_.size() + rows.size();
    if (needed > rows_.capacity()) rows_.reserve(std::max(needed, rows_.capacity() * 2));
    const int first = static_cast<int>(rows_.size());
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    for (const IndexFileRow& r : rows) imageFiles_ = imageFiles_ || r.inImage != nullptr;
    rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()),
                 std::make_move_iterator(rows.end()));
    if (sortColumn_ >= 0) {
        // Shown at the end for a moment, then in their sorted places.
        for (std::size_t i = order_.size(); i < rows_.size(); ++i)
            order_.push_back(static_cast<std::uint32_t>(i));
    }
    endInsertRows();
    if (sortColumn_ >= 0) resort();
}

const IndexFileRow& FilesModel::row(int i) const {
    const auto at = static_cast<std::size_t>(i);
    return rows_[order_.empty() ? at : order_[at]];
}

void FilesModel::sort(int column, Qt::SortOrder order) {
    sortColumn_ = column >= 0 && column < kColumnCount ? column : -1;
    sortOrder_ = order;
    resort();
}

void FilesModel::resort() {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Each persistent index (selection, current row) follows its file.
    const QModelIndexList before = persistentIndexList();
    std::vector<std::uint32_t> records;
    records.reserve(static_cast<std::size_t>(before.size()));
    for (const QModelIndex& index : before) {
        const auto at = static_cast<std::size_t>(index.row());
        records.push_back(order_.empty() ? static_cast<std::uint32_t>(at) : order_[at]);
    }
    if (sortColumn_ < 0) {
        order_.clear();
    } else {
        order_ = SortedFileRows(rows_, kColumns[sortColumn_], sortOrder_ == Qt::DescendingOrder);
    }
    std::vector<int> shownAt(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i)
        shownAt[order_.empty() ? i : order_[i]] = static_cast<int>(i);
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        after.push_back(index(shownAt[records[static_cast<std::size_t>(i)]], before[i].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void FilesModel::clear() {
    beginResetModel();
    rows_.clear();
    rows_.shrink_to_fit();
    imageFiles_ = false;
    order_.clear();
    endResetModel();
}

}  // namespace tessaly
