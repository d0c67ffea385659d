/*
 * Builds the Records tab's widget: a filter row, a timeline with its chosen range, and two lists
 * that take turns, one over the records model and one over the cookies model. Each filter control
 * feeds applyFilter, which builds one RecordFilter and hands its text to both models. The records
 * model resets on every sort or filter. The panel saves the selected records just before each
 * reset and selects them again after it, by record index rather than by row. setTable and
 * setCookieRows swap what is shown and emit shownChanged so the owner can refresh the count.
 */
#include "gui/records/records_panel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/extract/codepage.h"
#include "core/ui/count_text.h"
#include "core/ui/texts.h"
#include "gui/ui_text.h"

namespace tessaly {

namespace {

// A list unsorted (file order) until a header is clicked.
void ShowUnsorted(ReportList& list) {
    // Column -1 leaves no column marked, so the first header click starts a sort from file order.
    list.header()->setSortIndicator(-1, Qt::AscendingOrder);
    // This comes after the -1 because setting the indicator emits sortIndicatorChanged, and the
    // handler added in NewSortedList would show it again.
    list.header()->setSortIndicatorShown(false);
}

// A list of `model`'s rows, several selectable, sorted by a click on a header.
ReportList* NewSortedList(QWidget* parent, const char* name, QAbstractItemModel* model) {
    auto* list = new ReportList(parent);
    list->setObjectName(name);
    list->setModel(model);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSortingEnabled(true);
    ShowUnsorted(*list);
    // Any later header click shows the indicator again; ShowUnsorted hides it on the next table.
    QObject::connect(list->header(), &QHeaderView::sortIndicatorChanged, list,
                     [list] { list->header()->setSortIndicatorShown(true); });
    return list;
}

}  // namespace

RecordsPanel::RecordsPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("pnlRecords");
    // Opaque as the lists are: the tabs' shapes reach down under the panel
    // and would show through the gaps between its controls.
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);

    auto* row = new QHBoxLayout;
    filter_ = new QLineEdit(this);
    filter_->setObjectName("txtFilterRecords");
    filter_->setPlaceholderText(UiText(texts::kFilterPlaceholder));
    filter_->setClearButtonEnabled(true);
    status_ = new QComboBox(this);
    status_->setObjectName("cboStatus");
    // Item 0 means no status filter. The other items carry the RecordStatus as int data, which
    // applyFilter casts back.
    status_->addItem(UiText(texts::kAllStatuses));
    for (RecordStatus s :
         {RecordStatus::Live, RecordStatus::Listed, RecordStatus::Recovered, RecordStatus::Carved})
        status_->addItem(UiText(StatusName(s)), static_cast<int>(s));
    type_ = new QComboBox(this);
    type_->setObjectName("cboType");
    type_->addItem(UiText(texts::kAllTypes));
    // As with statuses: item 0 is no type filter, and each other item carries its RecordType as
    // int data.
    for (RecordType t : {RecordType::Url, RecordType::Redirect, RecordType::Leak})
        type_->addItem(UiText(TypeName(t)), static_cast<int>(t));
    row->addWidget(filter_, 1);
    row->addWidget(status_);
    row->addWidget(type_);
    layout->addLayout(row);

    // The timeline and its range row sit in one container so setCookieRows can hide them together.
    recordsOnly_ = new QWidget(this);
    auto* recordsOnly = new QVBoxLayout(recordsOnly_);
    recordsOnly->setContentsMargins(0, 0, 0, 0);
    recordsOnly->setSpacing(3);
    timeline_ = new TimelineBar(recordsOnly_);
    recordsOnly->addWidget(timeline_);
    // The chosen range written out, and a button that clears it.
    auto* rangeRow = new QHBoxLayout;
    range_ = new ElidedLabel(recordsOnly_);
    range_->setObjectName("lblTimelineRange");
    range_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    clearRange_ = new QToolButton(recordsOnly_);
    clearRange_->setObjectName("btnClearRange");
    clearRange_->setText(UiText(texts::kTimelineClear));
    rangeRow->addWidget(range_, 1);
    rangeRow->addWidget(clearRange_);
    recordsOnly->addLayout(rangeRow);
    layout->addWidget(recordsOnly_);
    connect(clearRange_, &QToolButton::clicked, timeline_, &TimelineBar::clearRange);
    // Starts the label on its hint, with the label and the clear button disabled, since no range
    // is chosen yet.
    showRange();

    model_ = new RecordsModel(this);
    table_ = NewSortedList(this, "lvwRecords", model_);
    layout->addWidget(table_, 1);
    // The file of the records of many files shows beside their user.
    table_->header()->moveSection(static_cast<int>(RecordColumn::File),
                                  static_cast<int>(RecordColumn::User) + 1);
    // The cookie list is built hidden; setCookieRows swaps it with the records list.
    cookies_ = new CookiesModel(this);
    cookieTable_ = NewSortedList(this, "lvwCookies", cookies_);
    cookieTable_->setVisible(false);
    layout->addWidget(cookieTable_, 1);

    // A sort or a filter keeps the records selected that still show, and the
    // current one in view.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        keptSelection_ = selectedRecords();
        keptCurrent_ = currentRecord();
    });
    // After the reset, restoreSelection maps the saved records onto their new rows.
    connect(model_, &QAbstractItemModel::modelReset, this, &RecordsPanel::restoreSelection);
    connect(filter_, &QLineEdit::textChanged, this, &RecordsPanel::applyFilter);
    connect(status_, &QComboBox::currentIndexChanged, this, &RecordsPanel::applyFilter);
    connect(type_, &QComboBox::currentIndexChanged, this, &RecordsPanel::applyFilter);
    connect(timeline_, &TimelineBar::rangeChanged, this, &RecordsPanel::applyFilter);
}

void RecordsPanel::setTable(std::shared_ptr<const RecordTable> table, Timeline timeline) {
    // Another file's records start at their first column.
    table_->horizontalScrollBar()->setValue(0);
    {
        // Blocked so that clearing each control does not run applyFilter against the old table,
        // once per control.
        const QSignalBlocker a(filter_), b(status_), c(type_), d(timeline_);
        filter_->clear();
        status_->setCurrentIndex(0);
        type_->setCurrentIndex(0);
        timeline_->setTimeline(std::move(timeline));
    }
    // Nothing selected is kept into another file's records.
    table_->selectionModel()->clear();
    ShowUnsorted(*table_);
    // The reset this triggers saves an empty selection because of the clear above, so
    // restoreSelection has nothing to apply.
    model_->setTable(std::move(table));
    showRange();
    // Run after the model knows the new table's kind, since columnUsed and the header texts depend
    // on it.
    showColumns();
    emit shownChanged();
}

void RecordsPanel::setCookieRows(std::shared_ptr<const CookieTable> table) {
    const bool on = table != nullptr;
    ShowUnsorted(*cookieTable_);
    cookies_->setTable(std::move(table));
    // Run again so the cookie model gets the current filter text and shownChanged is emitted.
    applyFilter();
    // Status, type and the timeline filter only records, so they are hidden while cookie rows
    // show.
    status_->setVisible(!on);
    type_->setVisible(!on);
    recordsOnly_->setVisible(!on);
    table_->setVisible(!on);
    cookieTable_->setVisible(on);
    // Widths are fitted only when the cookie list is shown.
    if (on) cookieTable_->resizeColumnsToContents();
    emit shownChanged();
}

void RecordsPanel::setLocalZone(bool local) {
    model_->setLocalZone(local);
    // zoneShown is read after the model has switched, so the cookies and the timeline get the same
    // offset, or nullopt for UTC.
    cookies_->setZone(model_->zoneShown());
    timeline_->setZone(model_->zoneShown());
    showRange();
    showColumns();  // the headers' widths follow their names
}

void RecordsPanel::showRange() {
    const QString text = timeline_->rangeText();
    // An empty range text means no range is chosen. The hint then shows greyed and the clear
    // button is disabled.
    range_->setText(text.isEmpty() ? UiText(texts::kTimelineHint) : text);
    range_->setEnabled(!text.isEmpty());
    clearRange_->setEnabled(!text.isEmpty());
}

void RecordsPanel::showColumns() {
    // Columns this kind does not name are hidden, and so is File unless the records come from more
    // than one file.
    for (int c = 0; c < model_->columnCount(); ++c)
        table_->setColumnHidden(c, !model_->columnUsed(c));
    // Times fit whole, with their header; the URL gets the most room.
    const QFontMetrics metrics = table_->fontMetrics();
    // The advance of a full timestamp plus 16 pixels of padding. A header whose text plus 24 is
    // wider wins, so it is never clipped.
    const int time = metrics.horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 16;
    for (RecordColumn c : {RecordColumn::FirstTime, RecordColumn::SecondTime, RecordColumn::Expires,
                           RecordColumn::LastChecked}) {
        const int column = static_cast<int>(c);
        const int header =
            metrics.horizontalAdvance(
                model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()) +
            24;
        table_->setColumnWidth(column, std::max(time, header));
    }
    // Type is sized for a four-letter code, and Status for its longest word.
    table_->setColumnWidth(static_cast<int>(RecordColumn::Type),
                           metrics.horizontalAdvance(QStringLiteral("REDR")) + 24);
    table_->setColumnWidth(static_cast<int>(RecordColumn::Status),
                           metrics.horizontalAdvance(QStringLiteral("recovered")) + 24);
    // URL and File get fixed widths; the view can still resize them.
    table_->setColumnWidth(static_cast<int>(RecordColumn::Url), 360);
    table_->setColumnWidth(static_cast<int>(RecordColumn::File), 260);
}

void RecordsPanel::applyFilter() {
    RecordFilter filter;
    // The filter matches stored bytes (Windows-1252).
    const std::optional<std::string> bytes = Utf8ToCp1252(filter_->text().toStdString());
    filter.text = bytes.value_or(std::string());
    filter.textUnmatchable = !bytes;
    // Index 0 of each combo box stands for all, so its data is read only above it.
    if (status_->currentIndex() > 0)
        filter.status = static_cast<RecordStatus>(status_->currentData().toInt());
    if (type_->currentIndex() > 0)
        filter.type = static_cast<RecordType>(type_->currentData().toInt());
    filter.range = timeline_->range();
    // rangeChanged reaches the panel only through this slot, so the range label is refreshed here
    // too.
    showRange();
    // The model resets only when this filter differs from the one it has.
    model_->setFilter(filter);
    // Cookies take only the text part of the filter.
    cookies_->setFilter(filter.text, filter.textUnmatchable);
    emit shownChanged();
}

void RecordsPanel::restoreSelection() {
    // Both saved values are taken and emptied at once, so a later reset that saved nothing does
    // not reuse them.
    std::vector<std::size_t> kept = std::exchange(keptSelection_, {});
    const std::optional<std::size_t> current = std::exchange(keptCurrent_, std::nullopt);
    // With nothing saved, or no table, the reset leaves no selection.
    if (kept.empty() || !model_->list().hasTable()) return;
    // Each kept record's row, then runs of neighbouring rows as one range.
    const RecordList& list = model_->list();
    // This is the inverse of recordAt: for each record index its shown row, or -1 when the record
    // is filtered out. Shown rows 0..2 holding records 7, 3 and 9 give rowOf[7]=0, rowOf[3]=1 and
    // rowOf[9]=2.
    std::vector<std::int32_t> rowOf(list.total(), -1);
    for (std::size_t row = 0; row < list.shown(); ++row)
        rowOf[list.recordAt(row)] = static_cast<std::int32_t>(row);
    std::vector<int> rows;
    for (const std::size_t record : kept) {
        // Saved records that are no longer shown, or that lie beyond the table, are dropped.
        if (record < rowOf.size() && rowOf[record] >= 0) rows.push_back(rowOf[record]);
    }
    // Sorted so that neighbouring rows can be joined into runs below.
    std::sort(rows.begin(), rows.end());
    QItemSelection selection;
    const int last = model_->columnCount() - 1;
    // Consecutive rows merge into one range spanning every column. Rows 2, 3, 4 and 8 become the
    // ranges 2–4 and 8–8, so a large selection stays a few ranges.
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
        selection.select(model_->index(rows[i], 0), model_->index(rows[j], last));
        i = j + 1;
    }
    QItemSelectionModel* model = table_->selectionModel();
    model->select(selection, QItemSelectionModel::ClearAndSelect);
    // The current index is set without changing the selection and scrolled into view. A current
    // record that is no longer shown leaves no current row.
    if (current && *current < rowOf.size() && rowOf[*current] >= 0) {
        const QModelIndex index = model_->index(rowOf[*current], 0);
        model->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        table_->scrollTo(index);
    }
}

std::vector<std::size_t> RecordsPanel::selectedRecords() const {
    std::vector<std::size_t> out;
    const QItemSelectionModel* selection = table_->selectionModel();
    if (!selection) return out;
    // selectedRows returns indexes in selection order, so sorting by row gives the records in
    // shown order.
    QModelIndexList rows = selection->selectedRows();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& index : rows)
        out.push_back(model_->list().recordAt(static_cast<std::size_t>(index.row())));
    return out;
}

std::optional<std::size_t> RecordsPanel::currentRecord() const {
    const QModelIndex current = table_->currentIndex();
    const QItemSelectionModel* selection = table_->selectionModel();
    // The current row counts only while it is selected. Otherwise the first selected row in shown
    // order stands in, and with none selected there is no current record.
    if (current.isValid() && selection && selection->isRowSelected(current.row())) {
        return model_->list().recordAt(static_cast<std::size_t>(current.row()));
    }
    const auto selected = selectedRecords();
    if (selected.empty()) return std::nullopt;
    return selected.front();
}

QString RecordsPanel::countText() const {
    // The count follows whichever list is showing.
    if (cookieRows()) {
        const CookieList& list = cookies_->list();
        return UiText(CookiesCountText(list.shown(), list.total()));
    }
    return UiText(RecordsCountText(model_->list().shown(), model_->total()));
}

}  // namespace tessaly
