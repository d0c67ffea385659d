#include "gui/contents/contents_model.h"

#include <algorithm>

#include "core/app/ascii_case.h"
#include "core/ui/texts.h"
#include "gui/ui_text.h"

namespace tessaly {

int ContentsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ContentsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 1; }

QVariant ContentsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    return EntryText(rows_.row(static_cast<std::size_t>(index.row())));
}

QVariant ContentsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section != 0) return {};
    if (role == kLongestTextRole) return rows_.empty() ? QString() : EntryText(rows_.row(longest_));
    if (role != Qt::DisplayRole) return {};
    return UiText(texts::kContentsHeader);
}

void ContentsModel::appendRows(ContentsRows&& batch) {
    if (batch.empty()) return;
    // Room first: memory that runs short fails here, before the views hear of new rows.
    rows_.reserveFor(batch);
    const int first = static_cast<int>(rows_.size());
    beginInsertRows({}, first, first + static_cast<int>(batch.size()) - 1);
    rows_.appendAll(std::move(batch));
    for (std::size_t i = static_cast<std::size_t>(first); i < rows_.size(); ++i) {
        if (const std::size_t length = rows_.shown(i).size(); length > longestLength_) {
            longest_ = i;
            longestLength_ = length;
        }
    }
    endInsertRows();
}

void ContentsModel::clear() {
    beginResetModel();
    rows_.clear();
    longest_ = 0;
    longestLength_ = 0;
    endResetModel();
}

ContentsFindProxy::ContentsFindProxy(ContentsModel& contents, QObject* parent)
    : QAbstractProxyModel(parent),
      contents_(contents),
      finder_(std::make_unique<NoCaseFinder>("")) {
    QAbstractProxyModel::setSourceModel(&contents);
    matches_ = RowsHolding(contents_.rows(), *finder_);
    connect(&contents, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int) { rowsAppended(first); });
    connect(&contents, &QAbstractItemModel::modelAboutToBeReset, this,
            &ContentsFindProxy::beginResetModel);
    connect(&contents, &QAbstractItemModel::modelReset, this, [this] {
        matches_ = finder_ ? RowsHolding(contents_.rows(), *finder_) : std::vector<std::uint32_t>{};
        endResetModel();
        emit matchesChanged();
    });
    connect(&contents, &QAbstractItemModel::headerDataChanged, this,
            &QAbstractItemModel::headerDataChanged);
}

ContentsFindProxy::~ContentsFindProxy() = default;

void ContentsFindProxy::setText(std::optional<std::string> bytes) {
    const ContentsRows& rows = contents_.rows();
    std::vector<std::uint32_t> matches;
    std::unique_ptr<NoCaseFinder> finder;
    if (bytes) {
        finder = std::make_unique<NoCaseFinder>(*bytes);
        // A text holding the last one can only match rows that matched it.
        const bool narrower = finder_ && NoCaseFinder(text_).in(*bytes);
        matches = RowsHolding(rows, *finder, 0, narrower ? &matches_ : nullptr);
    }
    beginResetModel();
    finder_ = std::move(finder);
    text_ = bytes.value_or(std::string());
    matches_ = std::move(matches);
    endResetModel();
    emit matchesChanged();
}

void ContentsFindProxy::rowsAppended(int first) {
    if (!finder_) return;
    std::vector<std::uint32_t> more =
        RowsHolding(contents_.rows(), *finder_, static_cast<std::size_t>(first));
    if (!more.empty()) {
        const int at = static_cast<int>(matches_.size());
        beginInsertRows({}, at, at + static_cast<int>(more.size()) - 1);
        matches_.insert(matches_.end(), more.begin(), more.end());
        endInsertRows();
    }
    emit matchesChanged();
}

int ContentsFindProxy::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(matches_.size());
}

int ContentsFindProxy::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : contents_.columnCount();
}

QModelIndex ContentsFindProxy::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) {
        return {};
    }
    return createIndex(row, column);
}

QModelIndex ContentsFindProxy::parent(const QModelIndex&) const { return {}; }

QModelIndex ContentsFindProxy::mapToSource(const QModelIndex& proxyIndex) const {
    if (!proxyIndex.isValid() || proxyIndex.model() != this) return {};
    return contents_.index(static_cast<int>(matches_[static_cast<std::size_t>(proxyIndex.row())]),
                           proxyIndex.column());
}

QModelIndex ContentsFindProxy::mapFromSource(const QModelIndex& sourceIndex) const {
    if (!sourceIndex.isValid()) return {};
    const auto row = static_cast<std::uint32_t>(sourceIndex.row());
    const auto at = std::lower_bound(matches_.begin(), matches_.end(), row);
    if (at == matches_.end() || *at != row) return {};
    return index(static_cast<int>(at - matches_.begin()), sourceIndex.column());
}

QVariant ContentsFindProxy::headerData(int section, Qt::Orientation orientation, int role) const {
    return contents_.headerData(section, orientation, role);
}

}  // namespace tessaly
