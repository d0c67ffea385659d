#include "gui/contents/contents_model.h"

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
    : QSortFilterProxyModel(parent),
      contents_(contents),
      finder_(std::make_unique<NoCaseFinder>("")) {
    setSourceModel(&contents);
    setDynamicSortFilter(true);
}

ContentsFindProxy::~ContentsFindProxy() = default;

void ContentsFindProxy::setText(std::optional<std::string> bytes) {
    finder_ = bytes ? std::make_unique<NoCaseFinder>(std::move(*bytes)) : nullptr;
    invalidateFilter();
}

bool ContentsFindProxy::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    return finder_ && finder_->in(contents_.rows().shown(static_cast<std::size_t>(sourceRow)));
}

}  // namespace tessaly
