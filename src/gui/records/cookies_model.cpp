/*
 * Presents a CookieList as a flat Qt table model. Row counts, cells and sorting all go to the
 * list, and its rowAt maps each shown row to a row of the underlying table. Each setter wraps its
 * change in a model reset, so attached views rebuild all their rows.
 */
#include "gui/records/cookies_model.h"

#include <QColor>

#include "gui/ui_text.h"

namespace tessaly {

int CookiesModel::rowCount(const QModelIndex& parent) const {
    // A valid parent means a child level; this flat table has none beneath any row.
    return parent.isValid() ? 0 : static_cast<int>(list_.shown());
}

int CookiesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(kCookieListColumns);
}

QVariant CookiesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !list_.hasTable()) return {};
    // index.row() counts shown rows, and rowAt turns it into a row of the whole table, so
    // filtering and sorting both apply here.
    const CookieRow& row = list_.table().at(list_.rowAt(static_cast<std::size_t>(index.row())));
    switch (role) {
        case Qt::DisplayRole:
            return UiText(CookieListCells(row, zone_)[static_cast<std::size_t>(index.column())]);
        case Qt::BackgroundRole:
            // Rows whose cookie file is Unnamed get a light orange background; all others keep the
            // default.
            if (row.naming == CookieRow::Naming::Unnamed) return QColor(255, 236, 200);
            return {};
        default:
            return {};
    }
}

QVariant CookiesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= static_cast<int>(kCookieListColumns)) {
        return {};
    }
    return UiText(CookieListColumnNames(zone_)[static_cast<std::size_t>(section)]);
}

void CookiesModel::sort(int column, Qt::SortOrder order) {
    if (column < 0) return;
    beginResetModel();
    // The list reorders its shown rows, which changes what every index points at, so views are
    // reset.
    list_.sort(static_cast<std::size_t>(column), order == Qt::AscendingOrder);
    endResetModel();
}

void CookiesModel::setTable(std::shared_ptr<const CookieTable> table) {
    beginResetModel();
    list_.setTable(std::move(table));
    endResetModel();
}

void CookiesModel::setFilter(const std::string& text, bool unmatchable) {
    beginResetModel();
    list_.setFilter(text, unmatchable);
    endResetModel();
}

void CookiesModel::setZone(std::optional<std::int64_t> zoneShown) {
    beginResetModel();
    // Cell and header texts are formatted for the zone, so any of them may change.
    zone_ = zoneShown;
    endResetModel();
}

}  // namespace tessaly
