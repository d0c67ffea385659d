/*
 * Drives the Records tab from outside the panel. It takes each finished read in take(), keeping
 * its notes, its per-file outcomes and a summary of a one-file read. It answers the File and View
 * menu items and the list's own popup menu. Commands act on the panel's current or selected
 * records, turning rows into records of the shown table. Exports and the case report are handed a
 * list of the files the records came from, so that a save over one of them is refused. The
 * status-bar count joins the panel's count text with the notes of whichever list is showing.
 */
#include "gui/records/records_tab.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QShortcut>
#include <QStatusBar>
#include <ctime>
#include <set>
#include <sstream>

#include "core/actions/lookup_services.h"
#include "core/app/identity.h"
#include "core/app/startup.h"
#include "core/cache/cached_file.h"
#include "core/cache/files_beside.h"
#include "core/cookies/cookie_export.h"
#include "core/cookies/cookie_list.h"
#include "core/evidence/evidence_path.h"
#include "core/export/export_choice.h"
#include "core/export/record_export.h"
#include "core/records/raw_entry.h"
#include "core/records/record_list.h"
#include "core/settings/app_log.h"
#include "core/settings/settings_store.h"
#include "core/ui/menu_state.h"
#include "core/ui/texts.h"
#include "gui/background_work.h"
#include "gui/context_menu.h"
#include "gui/entry_actions.h"
#include "gui/records/cached_files_export.h"
#include "gui/records/case_report_dialog.h"
#include "gui/records/record_properties.h"
#include "gui/records/records_panel.h"
#include "gui/save_file.h"
#include "gui/ui_text.h"
#include "gui/widgets.h"
#include "images/target.h"
#include "platform/files.h"

namespace tessaly {

namespace {

std::string Str(std::string_view s) { return std::string(s); }

// The address a record hands to a look-up or a launch: its URL, or its
// location when it has none.
std::string_view RecordEntry(const Record& record) {
    // An empty URL counts as none; with neither a URL nor a location the entry is empty.
    if (record.url && !record.url->empty()) return *record.url;
    return record.location.value_or(std::string_view());
}

// What a save must be none of (SaveOrSay): every file the records were read
// from, and each image a file was read from inside (named once, by its first
// such file: its segments come from there).
std::vector<std::string> ReadFromOfTable(const RecordTable& table) {
    // The main file comes first in every case; sources are added after it.
    std::vector<std::string> out{table.file()};
    std::set<std::string> images;
    for (const RecordTable::SourceFile& source : table.sources()) {
        // A path of a known kind is a plain file and is not parsed as an evidence path. A path
        // that parses lies inside an image, and only the first such path per image is added. Three
        // sources from one image add only the first of them.
        const std::optional<EvidencePath> evidence =
            KindOfPath(source.file) ? std::nullopt : ParseEvidencePath(source.file);
        if (!evidence || images.insert(evidence->image).second) out.push_back(source.file);
    }
    return out;
}

}  // namespace

RecordsTab::RecordsTab(QWidget& parent, QStatusBar& status, const MainWindowServices& services,
                       EntryActions& entries)
    : QObject(&parent),
      services_(services),
      entries_(entries),
      sources_(std::make_shared<const std::vector<SourceOutcome>>()) {
    panel_ = new RecordsPanel(&parent);
    panel_->table().viewport()->setMouseTracking(true);
    // The viewport's filter catches right-clicks and the table's catches keys; both land in
    // eventFilter.
    panel_->table().viewport()->installEventFilter(this);
    panel_->table().installEventFilter(this);  // the popup keys
    // Hidden until show() is given visible controls.
    panel_->setVisible(false);
    connect(panel_, &RecordsPanel::shownChanged, this, &RecordsTab::showCount);
    // A double-click opens what the menu's last command opens: the record's
    // properties.
    connect(&panel_->table(), &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) {
                if (index.isValid()) mnuRecordProperties_Click();
            });
    // Ctrl+F anywhere on the tab puts the cursor in its filter.
    auto* find = new QShortcut(QKeySequence::Find, panel_);
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        panel_->filterField().setFocus(Qt::ShortcutFocusReason);
        panel_->filterField().selectAll();
    });
    // The count sits in the status bar and is hidden along with the panel.
    count_ = new ElidedLabel(&status);
    count_->setObjectName("lblRecordCount");
    status.addPermanentWidget(count_);
    count_->setVisible(false);
    buildMenu();
}

std::size_t RecordsTab::total() const { return panel_->model().total(); }

void RecordsTab::addFileItems(QMenu& file) {
    auto* exportRecords = file.addAction(UiText(texts::kExportRecordsItem));
    exportRecords->setObjectName("mnuExportRecords");
    connect(exportRecords, &QAction::triggered, this, &RecordsTab::mnuExportRecords_Click);
    auto* exportCached = file.addAction(UiText(texts::kExportCachedFilesItem));
    exportCached->setObjectName("mnuExportCachedFiles");
    connect(exportCached, &QAction::triggered, this, &RecordsTab::mnuExportCachedFiles_Click);
    auto* sources = file.addAction(UiText(texts::kSourcesItem));
    sources->setObjectName("mnuSourcesRead");
    connect(sources, &QAction::triggered, this, &RecordsTab::mnuSourcesRead_Click);
    auto* caseReport = file.addAction(UiText(texts::kCaseReportItem));
    caseReport->setObjectName("mnuCaseReport");
    connect(caseReport, &QAction::triggered, this, &RecordsTab::mnuCaseReport_Click);
    connect(&file, &QMenu::aboutToShow, this,
            [this, exportRecords, exportCached, sources, caseReport] {
                // Items are enabled from the state at the moment the menu opens. Export needs
                // shown rows in the list showing, and cached-file export needs shown records with
                // no cookie rows. The sources item needs per-file outcomes from the last read. The
                // case report needs any record, even if all are filtered out.
                const bool shown = (panel_->cookieRows() ? panel_->cookies().rowCount()
                                                         : panel_->model().rowCount()) > 0;
                exportRecords->setEnabled(shown);
                exportCached->setEnabled(!panel_->cookieRows() && panel_->model().rowCount() > 0);
                sources->setEnabled(!sources_->empty());
                caseReport->setEnabled(panel_->model().list().total() > 0);
            });
}

void RecordsTab::addViewItems(QMenu& view) {
    localTime_ = view.addAction(UiText(texts::kLocalTimeItem));
    localTime_->setObjectName("mnuLocalTime");
    localTime_->setCheckable(true);
    connect(localTime_, &QAction::triggered, this, &RecordsTab::mnuLocalTime_Click);
    cookieRows_ = view.addAction(UiText(texts::kCookieRowsItem));
    cookieRows_->setObjectName("mnuCookieRows");
    cookieRows_->setCheckable(true);
    connect(cookieRows_, &QAction::triggered, this, &RecordsTab::mnuCookieRows_Click);
}

void RecordsTab::mnuCookieRows_Click() {
    // Toggles against what the panel shows, not against the action's check state, then syncs the
    // check.
    const bool on = !panel_->cookieRows();
    if (cookieRows_) cookieRows_->setChecked(on);
    if (on) {
        showCookieRows();
    } else {
        // Cookie notes belong to the cookie rows and leave with them.
        cookieNotes_.clear();
        panel_->setCookieRows(nullptr);
    }
}

void RecordsTab::showCookieRows() {
    cookieNotes_.clear();
    const RecordList& list = panel_->model().list();
    std::shared_ptr<const CookieTable> cookies;
    if (list.hasTable()) {
        // The cookie table is read through the files beside the records' main file.
        FilesBesideOf beside(list.table().file());
        cookies = ReadCookieTable(beside.openIndex(), list.table().file(), beside);
    } else {
        // With no records loaded, an empty cookie table still switches the panel to cookie rows.
        cookies = std::make_shared<CookieTable>();
    }
    // Each note is logged and also appended to the status text that shows while cookie rows show.
    for (const std::string& note : cookies->notes) {
        services_.log.write(note);
        cookieNotes_ += QStringLiteral("; ") + PathText(note);
    }
    panel_->setCookieRows(std::move(cookies));
}

void RecordsTab::load() {
    // Only the stored value "1" means local time; anything else, or no value, means UTC.
    const bool local = services_.settings.read(settings::kLocalTime, "0") == "1";
    if (localTime_) localTime_->setChecked(local);
    panel_->setLocalZone(local);
}

void RecordsTab::show(const ListControls& shown) {
    ReportList& table = panel_->table();
    table.setEnabled(shown.enabled);
    table.header()->setVisible(shown.headerVisible);
    panel_->setEnabled(shown.enabled);
    panel_->setVisible(shown.visible);
    count_->setVisible(shown.visible);
}

void RecordsTab::buildMenu() {
    menu_ = new QMenu(panel_->parentWidget());
    menu_->setObjectName("mnuRecords");
    menu_->setToolTipsVisible(true);
    // Adds an item with its object name and connects its trigger to `slot` on this tab.
    auto add = [this](QMenu& menu, const char* name, const QString& caption, auto slot) {
        auto* action = menu.addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    // The same look-ups, copy and launch as the contents list, on the
    // record's URL, through the same path.
    addressActions_.push_back(
        add(*menu_, "mnuRecordWendel", UiText(Caption(UrlCommand::Wendel)), [this] {
            withCurrentEntry([this](std::string_view entry) { entries_.viewWithWendel(entry); });
        }));
    servicesMenu_ = menu_->addMenu(UiText(texts::kCheckSiteMenu));
    servicesMenu_->setObjectName("mnuRecordURLCheckSite");
    servicesMenu_->setToolTipsVisible(true);
    menu_->addSeparator();
    add(*menu_, "mnuRecordCopy", UiText(texts::kCopyUrlItem), &RecordsTab::mnuRecordCopy_Click);
    add(*menu_, "mnuCopyRows", UiText(texts::kCopyRowsItem), &RecordsTab::mnuCopyRows_Click);
    // Actions that need an address are collected so that popup can enable them and apply the
    // current refusal.
    addressActions_.push_back(add(*menu_, "mnuRecordOpen", UiText(Caption(UrlCommand::Launch)),
                                  &RecordsTab::mnuRecordLaunch_Click));
    menu_->addSeparator();
    // Kept so popup can enable it for each record.
    showRawEntry_ = add(*menu_, "mnuShowRawEntry", UiText(texts::kShowRawEntryItem),
                        &RecordsTab::mnuShowRawEntry_Click);
    add(*menu_, "mnuRecordExport", UiText(texts::kExportRecordsItem),
        &RecordsTab::mnuExportRecords_Click);
    add(*menu_, "mnuRecordExportCached", UiText(texts::kExportCachedFilesItem),
        &RecordsTab::mnuRecordExportCached_Click);
    menu_->addSeparator();
    // Kept so popup can hide it when no per-file outcomes exist.
    sourcesRead_ = add(*menu_, "mnuRecordSources", UiText(texts::kSourcesItem),
                       &RecordsTab::mnuSourcesRead_Click);
    add(*menu_, "mnuRecordProperties", UiText(texts::kRecordPropertiesItem),
        &RecordsTab::mnuRecordProperties_Click);
}

bool RecordsTab::eventFilter(QObject* watched, QEvent* event) {
    ReportList& view = panel_->table();
    // Presses on a disabled list are swallowed. Only a right button alone opens the menu; other
    // presses pass on to the view.
    if (watched == view.viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto& me = *static_cast<QMouseEvent*>(event);
        if (!view.isEnabled()) return true;
        if (!IsRightButtonAlone(me)) return false;
        // A right-click on a row outside the selection selects that row alone;
        // on a selected row it keeps the selection (Copy rows takes them all).
        const QModelIndex index = view.indexAt(me.position().toPoint());
        if (index.isValid() && !view.selectionModel()->isRowSelected(index.row())) {
            view.selectionModel()->setCurrentIndex(
                index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        } else if (index.isValid()) {
            view.selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        }
        // The press is consumed so the view does not act on it as well.
        popup(me.globalPosition().toPoint());
        return true;
    }
    // ListKeyOf sorts the key: Popup opens the menu at KeyboardPopupPoint, and View acts on the
    // current row as a double-click does.
    if (watched == &view && event->type() == QEvent::KeyPress) {
        // Enter opens the current record's properties, as a double-click does.
        switch (ListKeyOf(*static_cast<QKeyEvent*>(event), true)) {
            case ListKey::Popup:
                popup(KeyboardPopupPoint(view));
                return true;
            case ListKey::View:
                if (view.currentIndex().isValid()) mnuRecordProperties_Click();
                return true;
            case ListKey::Other:
                break;
        }
    }
    return QObject::eventFilter(watched, event);
}

// The records list's own menu, at a right-click or the menu key.
void RecordsTab::popup(const QPoint& globalPos) {
    const ReportList& view = panel_->table();
    // No menu when the list is disabled or when OpensPopup refuses for this row count.
    if (!view.isEnabled() || !OpensPopup(true, static_cast<std::size_t>(view.model()->rowCount())))
        return;
    const LookupServices& lookups = entries_.lookupServices();
    // The look-up items are rebuilt from the current services on each popup.
    servicesMenu_->clear();
    serviceActions_ = AddLookUpItems(
        *servicesMenu_, nullptr, lookups.services, [this](const LookupService& service) {
            withCurrentEntry([&](std::string_view entry) { entries_.lookUpWith(service, entry); });
        });
    const std::string refusal = entries_.refusal();
    // Every address action is first enabled, then handed to ApplyOffline with the current refusal
    // text.
    for (const auto* actions : {&serviceActions_, &addressActions_}) {
        for (QAction* action : *actions) {
            action->setEnabled(true);
            ApplyOffline(*action, refusal);
        }
    }
    const auto current = panel_->currentRecord();
    // With no current record the table is not touched. A database row or a carved record has no
    // blocks to show, so the item is disabled for them.
    showRawEntry_->setEnabled(!current || (!panel_->model().list().table().isRow(*current) &&
                                           !panel_->model().list().table().isCarved(*current)));
    sourcesRead_->setVisible(!sources_->empty());
    services_.popper.popup(*menu_, globalPos);
}

void RecordsTab::take(const RecordsRead& records) {
    // The notes first: setTable shows the count with them.
    notes_.clear();
    // A file that is not an index file, or not readable: the Records tab says
    // so with the reason, not just "0 of 0 records".
    if (!records.outcome.ok())
        notes_ += QStringLiteral("; ") + PathText(records.outcome.failureText());
    sources_ = std::make_shared<const std::vector<SourceOutcome>>(records.sources);
    // A read of several files logs its per-file lines only; their notes do not go into the status
    // text.
    if (!records.sources.empty()) {
        // Each file of a read of all: its notes, what came of it, its digests.
        for (const SourceOutcome& source : records.sources) {
            for (const std::string& line : source.notes) services_.log.write(line);
            const SourceRead& read = source.read;
            // One line per file: its name, its record count, and its outcome, or a stop notice if
            // the read stopped in it.
            services_.log.write(Str(texts::kLogSourceRead) + read.name + ": " +
                                std::to_string(read.records) + Str(texts::kRecordsSoFar) + ", " +
                                (source.stopped ? Str(texts::kSourceStopped) : read.outcome));
            // Digests are logged only for a file whose provenance was recorded.
            if (read.provenance) {
                services_.log.write(Str(texts::kLogDigestsOf) + read.name + ": MD5 " +
                                    read.provenance->digests.md5 + ", SHA-256 " +
                                    read.provenance->digests.sha256);
            }
        }
    } else if (records.table) {
        // For a one-file read, the file's notes go both to the log and to the status text.
        for (const std::string& line : records.outcome.fileNotes(records.table->file())) {
            services_.log.write(line);
            notes_ += QStringLiteral("; ") + PathText(line);
        }
    }
    // The cookies as rows belong to one index file's cookie files.
    const bool oneFile = !records.table || records.table->sources().size() <= 1;
    if (cookieRows_) cookieRows_->setEnabled(oneFile);
    // Cookie rows showing over a read of many files are switched off before the new table arrives.
    if (!oneFile && panel_->cookieRows()) mnuCookieRows_Click();
    panel_->setTable(records.table, records.timeline);
    // Read again after setTable, since showCookieRows reads from the panel's list, which now holds
    // the new table.
    if (panel_->cookieRows()) showCookieRows();  // the new file's cookies
    const std::size_t count = records.table ? records.table->size() : 0;
    emit countChanged(count);
    // Cleared on each read, so a read that yields no table leaves nothing for caseSources.
    single_.reset();
    if (!records.table) return;
    // Only a one-file read builds this summary, which caseSources uses when there are no per-file
    // outcomes.
    if (records.sources.empty()) {
        // The one file read, as the case report and the case database list
        // it: its size, and its digests when the read went to its end.
        SourceRead& source = single_.emplace();
        source.name = records.table->file();
        // Deleted is taken from the first source, and is false when there is none.
        source.deleted = !records.table->sources().empty() && records.table->sources()[0].deleted;
        source.provenance = records.provenance;
        // The size comes from provenance when it is present. Otherwise it comes from the file on
        // disk, and stays unset if the file's stamp cannot be read.
        if (records.provenance) {
            source.size = records.provenance->size;
        } else if (const FileStamp stamp = StampOfFile(source.name); stamp.error == 0) {
            source.size = static_cast<std::uint64_t>(stamp.size);
        }
        source.records = count;
        // The outcome is the failure reason, or the full-list report when the list filled, or
        // "ok".
        source.outcome = !records.outcome.ok() ? records.outcome.failureText()
                         : records.full        ? ListFullReport(count)
                                               : std::string("ok");
    }
    if (!records.outcome.ok()) {
        services_.log.write(Str(texts::kLogRecordsNotRead) + records.outcome.failureText());
    } else if (records.full) {
        services_.log.write(ListFullReport(count));
    }
    services_.log.write(Str(texts::kLogRecordsFound) + std::to_string(count));
}

void RecordsTab::showCount() {
    // Each notes string already starts with "; ", so it follows the count text directly.
    count_->setText(panel_->countText() + (panel_->cookieRows() ? cookieNotes_ : notes_));
}

void RecordsTab::mnuLocalTime_Click() {
    const bool local = !panel_->model().localZone();
    // A failed write is reported, but the zone is still switched below.
    if (!services_.settings.write(settings::kLocalTime, local ? "1" : "0")) {
        services_.toolkit.messageBox(CouldNotWriteText(settings::kLocalTime, local ? "1" : "0",
                                                       services_.settings.settingsFilePath()) +
                                         Str(texts::kZoneUntilClose),
                                     MsgIcon::Exclamation, MsgButtons::Ok);
    }
    panel_->setLocalZone(local);
    if (localTime_) localTime_->setChecked(local);
}

void RecordsTab::withCurrentEntry(const std::function<void(std::string_view entry)>& run) {
    const auto record = panel_->currentRecord();
    // With no current record, `run` is not called.
    if (!record) return;
    run(RecordEntry(panel_->model().list().table().at(*record)));
}

void RecordsTab::mnuSourcesRead_Click() {
    if (!sources_->empty()) ShowSourcesRead(panel_->window(), *sources_);
}

void RecordsTab::mnuRecordCopy_Click() {
    withCurrentEntry([this](std::string_view entry) {
        services_.toolkit.setClipboardText(EntryText(entry).toStdString());
    });
}

void RecordsTab::mnuRecordLaunch_Click() {
    withCurrentEntry([this](std::string_view entry) { entries_.launch(entry); });
}

void RecordsTab::mnuCopyRows_Click() {
    // The selected rows go to the clipboard in shown order as TSV, through the same writer family
    // as the export.
    const std::vector<std::size_t> records = panel_->selectedRecords();
    if (records.empty()) return;
    const RecordTable& table = panel_->model().list().table();
    std::ostringstream out;
    {
        // The writer lives in its own scope, so it is gone before out.str() is read.
        const std::unique_ptr<RecordWriter> writer =
            FindRecordExportFormat("tsv")->make(out, table.file(), {});
        writer->begin();
        for (const std::size_t i : records) writer->write(table.at(i));
        writer->end();
    }
    services_.toolkit.setClipboardText(out.str());
}

void RecordsTab::mnuShowRawEntry_Click() {
    const auto record = panel_->currentRecord();
    if (!record) return;
    const RecordTable& table = panel_->model().list().table();
    // A database row has no blocks to show; a carved record lies in an image.
    if (table.isRow(*record) || table.isCarved(*record)) return;
    // A copy of the record, and of its path as a string, for the read and the message.
    const Record r = table.at(*record);
    const std::string path(r.file);
    // Opening and reading are folded into one Result, so either failure reaches the same message.
    auto read = [&]() -> Result<std::string> {
        auto source = OpenFileSource(path);
        if (!source) return source.error();
        return ReadRecordBlocks(**source, r);
    }();
    if (!read) {
        // The message names the record's offset and file, then the error's description.
        services_.toolkit.messageBox(Str(texts::kCouldNotReadRecord) + OffsetText(r.offset) +
                                         Str(texts::kFrom) + path + "\r\n\r\n" +
                                         read.error().description,
                                     MsgIcon::Exclamation, MsgButtons::Ok);
        return;
    }
    ShowRawRecord(panel_->window(), r, *read);
}

void RecordsTab::mnuRecordProperties_Click() {
    const auto record = panel_->currentRecord();
    if (!record) return;
    const Record r = panel_->model().list().table().at(*record);
    FilesBesideOf beside{std::string(r.file)};
    SystemSha256 hasher;
    // The dialog gets the same zone offset as the list, or nullopt for UTC.
    ShowRecordProperties(panel_->window(), r, panel_->model().zoneShown(), beside, hasher);
}

void RecordsTab::mnuExportCachedFiles_Click() {
    const RecordList& list = panel_->model().list();
    std::vector<std::size_t> records;
    // Every shown row, in shown order, not just the selected ones; the popup's item takes the
    // selection instead.
    records.reserve(list.shown());
    for (std::size_t row = 0; row < list.shown(); ++row) records.push_back(list.recordAt(row));
    ExportCachedFiles(*panel_->window(), services_, list.sharedTable(), records);
}

void RecordsTab::mnuRecordExportCached_Click() {
    ExportCachedFiles(*panel_->window(), services_, panel_->model().list().sharedTable(),
                      panel_->selectedRecords());
}

void RecordsTab::keepExportFolder(const std::string& name) {
    // A folder that cannot be kept is only logged; the file itself is already saved.
    if (!services_.settings.write(settings::kExportFolder, FolderOf(name))) {
        services_.log.write(Str(texts::kLogSaveFolderNotKept) +
                            services_.settings.settingsFilePath());
    }
}

bool RecordsTab::exportCookies(const std::string& name, const RecordExportFormat& format,
                               bool all) {
    const CookieList& cookies = panel_->cookies().list();
    const std::string& evidence = panel_->model().list().table().file();
    // With `all`, every cookie is written in table order; otherwise the shown rows are written
    // through rowAt, in shown order.
    const std::size_t rows = all ? cookies.total() : cookies.shown();
    // Never over the file the cookies were found from, nor a cookie file.
    std::vector<std::string> readFrom{evidence};
    // A cookie's file is added when it differs from the last path added, so a run of cookies from
    // one file adds that file once.
    for (std::size_t row = 0; row < cookies.total(); ++row) {
        const std::string file(cookies.table().at(row).file);
        if (readFrom.back() != file) readFrom.push_back(file);
    }
    const bool saved = SaveOrSay(
        services_.toolkit, name,
        [&](std::ostream& out) {
            CookieWriter writer(format, out, evidence, {});
            writer.begin();
            for (std::size_t row = 0; row < rows; ++row)
                writer.write(cookies.table().at(all ? row : cookies.rowAt(row)));
            writer.end();
        },
        readFrom);
    if (!saved) return false;
    services_.log.write(Str(texts::kLogCookiesExported) + std::to_string(rows) + ", " +
                        Str(format.name) + ") to " + name);
    services_.toolkit.messageBox(Str(texts::kFileSavedAs) + name, MsgIcon::Information,
                                 MsgButtons::Ok);
    return true;
}

void RecordsTab::mnuExportRecords_Click() {
    RecordsModel& model = panel_->model();
    const RecordList& list = model.list();
    const bool cookieRows = panel_->cookieRows();
    const CookieList& cookies = panel_->cookies().list();
    // Nothing shown means nothing to export.
    if ((cookieRows ? cookies.shown() : list.shown()) == 0) return;
    // A filter that hides rows: the rows shown, or every record?
    bool all = false;
    // A question comes only when the filter hides rows. Yes keeps the shown rows, No writes all,
    // and Cancel stops. With 40 of 100 shown, answering No writes 100.
    if (const auto question = cookieRows ? ExportRowsQuestion(cookies.shown(), cookies.total())
                                         : ExportRowsQuestion(list.shown(), list.total())) {
        const MsgAnswer answer =
            services_.toolkit.messageBox(*question, MsgIcon::Question, MsgButtons::YesNoCancel);
        if (answer == MsgAnswer::Cancel) return;
        all = answer == MsgAnswer::No;
    }
    const std::string& evidence = list.table().file();
    const std::string last = services_.settings.read(settings::kExportFolder, "");
    // The last export folder is passed along only if it still exists; RecordExportFolder then
    // decides from it, the evidence path and the documents folder.
    const std::string folder = RecordExportFolder(last, !last.empty() && FolderExists(last),
                                                  evidence, services_.toolkit.documentsFolder());
    // The separator is added only when it is missing, so a folder with or without its trailing
    // separator gives the same path.
    const std::string proposed =
        folder.empty() ? RecordExportFileName(evidence)
                       : (folder.back() == kSeparator ? folder : folder + kSeparator) +
                             RecordExportFileName(evidence);
    const std::string name = services_.toolkit.saveFileName(Str(texts::kExportRecordsTitle),
                                                            RecordExportFilter(), proposed);
    if (name.empty()) return;
    const RecordExportFormat& chosen = RecordExportFormatForFileName(name);
    // A format marked recordsOnly cannot hold cookies, so the save is refused before any file is
    // written.
    if (cookieRows && chosen.recordsOnly) {
        services_.toolkit.messageBox(Str(texts::kCouldNotSave) + name +
                                         Str(texts::kCookiesNoCaseDatabase) +
                                         Str(texts::kNothingChanged),
                                     MsgIcon::Exclamation, MsgButtons::Ok);
        return;
    }
    if (cookieRows) {
        if (exportCookies(name, chosen, all)) keepExportFolder(name);
        return;
    }
    const std::size_t rows = all ? list.total() : list.shown();
    // The HTML report says what it holds, from what, when and how.
    RecordExportOptions options;
    RecordReportFacts facts;
    const std::vector<RecordTable::SourceFile>& sources = list.table().sources();
    facts.source = evidence;
    // The other sources follow the main file, joined with "; ", starting from the second source.
    for (std::size_t i = 1; i < sources.size(); ++i) facts.source += "; " + sources[i].file;
    // A size is given only for a one-file read whose main file's stamp can be read.
    if (const FileStamp stamp = StampOfFile(evidence); stamp.error == 0 && sources.size() <= 1)
        facts.size = static_cast<std::uint64_t>(stamp.size);
    facts.exportedAt = static_cast<std::int64_t>(std::time(nullptr));
    facts.zoneShown = model.zoneShown();
    // "none" when every record is written; otherwise the filter in words, with the same zone as
    // the list.
    facts.filter = all ? std::string("none") : RecordFilterText(list.filter(), facts.zoneShown);
    facts.written = rows;
    facts.total = list.total();
    options.header = RecordReportHeader(facts);
    // Maps an output row to its record: table order with `all`, shown order otherwise.
    const auto recordOfRow = [&](std::size_t row) {
        return list.table().at(all ? row : list.recordAt(row));
    };
    // A printed report gives no room to columns without a value.
    if (chosen.name == "html") options.leftOut = EmptyRecordFields(rows, recordOfRow);
    const std::vector<SourceRead> read = caseSources();
    const bool saved = SaveOrSay(
        services_.toolkit, name,
        [&](std::ostream& out) {
            // CSV with its cells defended against a spreadsheet's formulas.
            const std::unique_ptr<RecordWriter> writer =
                chosen.make(out, list.table().file(), options);
            writer->begin();
            // Every record in file order, or the rows shown in their order.
            for (std::size_t row = 0; row < rows; ++row) writer->write(recordOfRow(row));
            // The sources read are written after the records, before the writer ends.
            writer->sources(read);
            writer->end();
            // A writer failure is thrown as WriteFailed out of the callback handed to SaveOrSay.
            if (std::string failed = writer->failure(); !failed.empty())
                throw WriteFailed{std::move(failed)};
        },
        ReadFromOfTable(list.table()));  // never over a file the records were read from
    if (!saved) return;
    keepExportFolder(name);
    services_.log.write(Str(texts::kLogRecordsExported) + std::to_string(rows) + ", " +
                        Str(chosen.name) + ") to " + name);
    services_.toolkit.messageBox(Str(texts::kFileSavedAs) + name, MsgIcon::Information,
                                 MsgButtons::Ok);
}

void RecordsTab::mnuCaseReport_Click() {
    if (panel_->model().list().total() == 0) return;
    auto* dialog = new CaseReportDialog(
        CaseFieldsOfKeys(services_.settings.readSection(settings::kCaseSection)), panel_->window());
    // The dialog deletes itself when closed; open() returns at once and the answer arrives through
    // accepted.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The fields are read inside the accepted handler, while the dialog still exists.
    connect(dialog, &QDialog::accepted, this,
            [this, dialog] { writeCaseReport(dialog->fields()); });
    dialog->open();
}

void RecordsTab::writeCaseReport(const CaseFields& fields) {
    const std::vector<ini::KeyValue> keys = CaseFieldsKeys(fields);
    // The case fields are kept before the save dialog, even if the save is then cancelled.
    if (const SaveResult kept = services_.settings.writeSection(settings::kCaseSection, keys);
        !kept.ok) {
        services_.log.write(Str(texts::kLogCaseNotKept) + kept.reason);
    }
    const RecordsModel& model = panel_->model();
    const RecordList& list = model.list();
    const std::string& evidence = list.table().file();
    const std::string last = services_.settings.read(settings::kExportFolder, "");
    const std::string folder = RecordExportFolder(last, !last.empty() && FolderExists(last),
                                                  evidence, services_.toolkit.documentsFolder());
    const std::string proposed =
        folder.empty() ? Str(texts::kCaseReportFileName)
                       : (folder.back() == kSeparator ? folder : folder + kSeparator) +
                             Str(texts::kCaseReportFileName);
    const std::string name = services_.toolkit.saveFileName(
        Str(texts::kCaseReportTitle), Str(texts::kCaseReportFilter), proposed);
    if (name.empty()) return;
    CaseReportFacts facts;
    facts.caseFields = fields;
    facts.source = evidence;
    facts.writtenAt = static_cast<std::int64_t>(std::time(nullptr));
    facts.zoneShown = model.zoneShown();
    facts.filter = RecordFilterText(list.filter(), facts.zoneShown);
    // The report holds every record even when the list is filtered, and the filter text says so.
    if (list.shown() < list.total()) facts.filter += Str(texts::kReportHoldsEveryRecord);
    facts.total = list.total();
    if (WriteCaseReportFile(*panel_->window(), services_, name, std::move(facts), caseSources(),
                            list.sharedTable(), ReadFromOfTable(list.table()))) {
        keepExportFolder(name);
    }
}

std::vector<SourceRead> RecordsTab::caseSources() const {
    std::vector<SourceRead> out;
    for (const SourceOutcome& source : *sources_) out.push_back(source.read);
    // Per-file outcomes come first. Only without them is the one-file summary used, and after a
    // read with no table there is neither.
    if (out.empty() && single_) out.push_back(*single_);
    return out;
}

}  // namespace tessaly
