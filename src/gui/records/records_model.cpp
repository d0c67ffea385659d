/*
 * Serves a RecordList to a Qt view as a flat table. Each model row is a shown row of the list,
 * mapped to its record by recordAt, and each column is the RecordColumn with the same number.
 * Sorting and filtering are done by the list itself inside a model reset, so views refresh whole
 * rather than row by row. The time-zone choice and the table's main kind are held here. They feed
 * both the cell texts and the header captions and tips, so changing either announces header and
 * data changes.
 */
#include "gui/records/records_model.h"

#include <QColor>
#include <QDateTime>

#include "core/ui/texts.h"
#include "gui/ui_text.h"

namespace tessaly {

namespace {

// Sections map one to one onto RecordColumn values. headerData and sort check the range first;
// data relies on the index the view hands it, whose column is below columnCount.
RecordColumn ColumnOf(int section) { return static_cast<RecordColumn>(section); }

// The four columns whose header tip says whose clock their times follow.
bool IsTimeColumn(RecordColumn c) {
    return c == RecordColumn::FirstTime || c == RecordColumn::SecondTime ||
           c == RecordColumn::Expires || c == RecordColumn::LastChecked;
}

}  // namespace

// A flat table: only the invisible root has children, and their number is the list's shown rows,
// which already reflect the filter.
int RecordsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(list_.shown());
}

int RecordsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(kRecordColumns);
}

QVariant RecordsModel::data(const QModelIndex& index, int role) const {
    // With no table loaded there is nothing to read, so every role answers empty.
    if (!index.isValid() || !list_.hasTable()) return {};
    // The view's row is a position among shown rows, and recordAt turns it into the record's index
    // in the table. For example, shown row 0 after a sort may be record 57.
    const std::size_t record = list_.recordAt(static_cast<std::size_t>(index.row()));
    const RecordTable& table = list_.table();
    const RecordColumn column = ColumnOf(index.column());
    switch (role) {
        case Qt::DisplayRole:
            // The File column shows the record's source path. Every other cell is decoded with the
            // record's own encoding, with localZone_ passed on for the time cells.
            if (column == RecordColumn::File) return PathText(table.fileOf(record));
            return RecordText(table.encoding(record),
                              RecordCellText(table, record, column, localZone_));
        case Qt::BackgroundRole:
            // The Status column says it in words; the colour only helps the eye.
            switch (table.status(record)) {
                // Each status other than Live and Fragment gets its own tint; those two fall
                // through to the view's default background.
                case RecordStatus::Recovered:
                    return QColor(255, 236, 200);
                case RecordStatus::Listed:
                    return QColor(214, 230, 255);
                case RecordStatus::Carved:
                    return QColor(222, 242, 214);
                case RecordStatus::Live:
                case RecordStatus::Fragment:
                    break;
            }
            return {};
        case Qt::TextAlignmentRole:
            // Counts and sizes are right-aligned so their digits line up.
            if (column == RecordColumn::Hits || column == RecordColumn::Size)
                return QVariant(Qt::AlignRight | Qt::AlignVCenter);
            return {};
        default:
            return {};
    }
}

QVariant RecordsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 ||
        section >= static_cast<int>(kRecordColumns)) {
        return {};
    }
    const RecordColumn column = ColumnOf(section);
    if (role == Qt::DisplayRole) return UiText(ColumnHeader(column, kind_, zoneShown()));
    // A time column named as "(local)" holds the writer's local time whatever the switch says. Any
    // other time column is in this computer's zone or in UTC, as localZone_ says. Non-time columns
    // get no tip.
    if (role != Qt::ToolTipRole || !IsTimeColumn(column)) return {};
    if (RecordColumnName(column, kind_).ends_with("(local)"))
        return UiText(texts::kWritersLocalTime);
    return UiText(localZone_ ? texts::kThisComputersTime : texts::kInUtc);
}

// The offset is the local zone's at the present second, taken anew on each call. nullopt means the
// times are shown in UTC.
std::optional<std::int64_t> RecordsModel::zoneShown() const {
    if (!localZone_) return std::nullopt;
    return LocalZoneOffset(QDateTime::currentSecsSinceEpoch());
}

bool RecordsModel::columnUsed(int column) const {
    // The file of each record, when they come from more than one.
    if (ColumnOf(column) == RecordColumn::File)
        return list_.hasTable() && list_.table().sources().size() > 1;
    // Any other column is used exactly when this kind gives it a name; an empty name hides it.
    return !RecordColumnName(ColumnOf(column), kind_).empty();
}

void RecordsModel::sort(int column, Qt::SortOrder order) {
    // A column out of range, such as a negative one, is ignored and leaves the order as it is.
    if (column < 0 || column >= static_cast<int>(kRecordColumns)) return;
    // The reset makes the panel save the selected records before the reorder and restore them
    // after it.
    beginResetModel();
    list_.sort(ColumnOf(column), order == Qt::AscendingOrder);
    endResetModel();
}

void RecordsModel::setTable(std::shared_ptr<const RecordTable> table) {
    beginResetModel();
    // The kind is set inside the reset so headers and columnUsed follow the new table; with no
    // table it falls back to Cache.
    kind_ = table ? table->mainKind() : RecordKind::Cache;
    list_.setTable(std::move(table));
    endResetModel();
    // Captions depend on kind_, so every horizontal section is announced as changed.
    emit headerDataChanged(Qt::Horizontal, 0, static_cast<int>(kRecordColumns) - 1);
}

void RecordsModel::setFilter(const RecordFilter& filter) {
    // An unchanged filter skips the reset, which would otherwise reset the view and rerun the
    // selection save and restore for nothing.
    if (filter == list_.filter()) return;
    beginResetModel();
    list_.setFilter(filter);
    endResetModel();
}

void RecordsModel::setLocalZone(bool local) {
    if (local == localZone_) return;
    localZone_ = local;
    emit headerDataChanged(Qt::Horizontal, 0, static_cast<int>(kRecordColumns) - 1);
    // The zone changes the text of every time cell, so the whole shown block is refreshed. With no
    // rows there is no valid index to name, hence the check.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

}  // namespace tessaly
