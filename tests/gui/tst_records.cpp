// The Records tab driven as a user would: the records read with the
// contents, the columns and marks, the time zone switch, sorting and the
// filter with the commands on the right record, Copy rows, Show raw entry,
// the timeline's range and the export of the rows shown.
#include <QAction>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/app/startup.h"
#include "core/export/record_export.h"
#include "core/ui/count_text.h"
#include "core/ui/texts.h"
#include "gui/contents/contents_model.h"
#include "gui/files/files_model.h"
#include "gui/records/case_report_dialog.h"
#include "gui/records/records_panel.h"
#include "gui/records/timeline_bar.h"
#include "support/fakes.h"
#include "support/index_dat_writer.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"
#include "support/webcache_samples.h"

using namespace tessaly;
using namespace tessaly::test;

namespace {

// True only when an element equals line exactly; a log line with extra text does not count.
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// FILETIME counts 100-nanosecond ticks: 3600 seconds times 10,000,000 ticks a second is
// 36,000,000,000 ticks an hour.
constexpr std::uint64_t kHourTicks = 3600ull * 10'000'000ull;
// 2013-03-10 00:00 UTC as a FILETIME.
constexpr std::uint64_t kBase = 130073472000000000ull;

// Five cache records an hour apart (the fourth deleted: recovered), their
// URLs out of alphabetical order.
std::vector<IndexDatEntry> Entries() {
    const char* urls[] = {"http://delta.example/d", "http://alpha.example/a",
                          "http://echo.example/e", "http://bravo.example/B",
                          "http://charlie.example/c"};
    std::vector<IndexDatEntry> out;
    for (std::size_t i = 0; i < 5; ++i) {
        IndexDatEntry e;
        e.location = urls[i];
        // A char joined to a std::string gives f0 to f4, so the cache files are f0[1].htm to
        // f4[1].htm.
        e.fileName = 'f' + std::to_string(i);
        e.fileName += "[1].htm";
        e.headers = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n";
        // Record i is last accessed i hours after base: delta at 00:00, alpha 01:00, echo 02:00,
        // bravo 03:00 and charlie 04:00 UTC, which the timeline checks count on.
        e.lastAccessed = kBase + i * kHourTicks;
        // Every record's last modified time is the same, one hour before base.
        e.lastModified = kBase - kHourTicks;
        // Index 3, bravo, is the deleted entry the list shows as recovered.
        e.state = i == 3 ? IndexDatState::Deleted : IndexDatState::Live;
        out.push_back(e);
    }
    return out;
}

// A window with the sample's contents and records read, the Records tab in front.
struct Loaded {
    Harness h;
    std::string path;
    // `name`: the sample's path in the test's folder.
    explicit Loaded(const std::string& name = "index.dat") {
        path = h.dir.file(name);
        // Parent folders are made first so a name with folders, such as the long path of the
        // status text test, can be written.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // qFatal ends the run: no test can go on without the sample.
        if (!WriteIndexDat(path, Entries())) qFatal("cannot write the sample");
        h.toolkit.answers = {MsgAnswer::Ok};
        // The quoted path is the start-up's argument; the Ok queued just above answers the warning
        // before the read.
        if (!h.startUpShown("\"" + path + "\"")) qFatal("the sample was not read");
        h.window().lblRecords_Click();
    }
    RecordsPanel& panel() { return h.window().records().panel(); }
    RecordsModel& model() { return panel().model(); }
    // Rows count in the model's current order, after any sort and filter, not in file order.
    QString cell(int row, RecordColumn column) {
        return model().index(row, static_cast<int>(column)).data().toString();
    }
    QStringList urls() {
        QStringList out;
        for (int row = 0; row < model().rowCount(); ++row) out << cell(row, RecordColumn::Url);
        return out;
    }
    void select(int row) {
        // ClearAndSelect with Rows leaves this one row selected and current, the row the record
        // commands act on.
        panel().table().selectionModel()->setCurrentIndex(
            model().index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    std::string read(const std::string& file) { return Read(file); }
    // Static so tests without a Loaded window can read a file the same way; a file that cannot be
    // opened reads as empty.
    static std::string Read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

}  // namespace

class TestRecords : public QObject {
    Q_OBJECT

  private slots:
    void recordsAreReadWithTheContents();
    void timesInUtcOrLocalTimeRemembered();
    void oneZoneAtATimeAndTheRecordingMachinesTimeAsStored();
    void sortAndFilterKeepCommandsOnTheRightRecord();
    void copyRowsTakesTheSelectedRowsWithAHeader();
    void popupKeysOpenTheRecordsMenuAtTheCurrentRow();
    void showRawEntryShowsTheRecordsBlocksInHex();
    void timelineRangeFiltersTheList();
    void statusTextsAreCutNotDrawnOver_data();
    void statusTextsAreCutNotDrawnOver();
    void exportWritesTheShownRowsInOrder_data();
    void exportWritesTheShownRowsInOrder();
    void exportNeverReplacesTheFileRead();
    void exportAsACaseDatabaseKeepsTheFileReadWithItsDigests();
    void exportAsksShownOrAllAndOpensAwayFromTheEvidence();
    void caseReportRemembersTheCaseAndHoldsEveryRecordAndSource();
    void caseReportHashesAFileWhoseReadStoppedEarly();
    void aFileThatIsNotAnIndexFileSaysSoOnTheRecordsTab();
    void propertiesListEveryFieldAndTheHeaders();
    void findBarFiltersTheRawRows();
    void findBarTakesRowsThatComeWhileItFilters();
    void aReadShowsItsProgressAndStops_data();
    void aReadShowsItsProgressAndStops();
    void damageToTheFileIsSaidInTheStatusAndTheLog();
    void doubleClickOnAFileReadsItsRecords();
    void webCacheDatabaseIsFoundAndFillsTheRecordsTab();
};

void TestRecords::recordsAreReadWithTheContents() {
    Loaded l;
    // The tab's label carries the count once the records are read.
    QCOMPARE(Child<QLabel>(l.h.window(), "lblRecords")->text(), QStringLiteral("Records (5)"));
    QVERIFY(l.panel().isVisibleTo(&l.h.window()));
    // With the Records tab in front the contents list is hidden.
    QVERIFY(Child<ReportList>(l.h.window(), "lvwContents")->isHidden());
    QVERIFY(l.h.window().windowTitle().endsWith(QStringLiteral(" [ Records ]")));
    QCOMPARE(Child<QLabel>(l.h.window(), "lblRecordCount")->text(),
             QStringLiteral("5 of 5 records"));
    // Before any sort the rows are in file order.
    QCOMPARE(l.urls(), (QStringList{"http://delta.example/d", "http://alpha.example/a",
                                    "http://echo.example/e", "http://bravo.example/B",
                                    "http://charlie.example/c"}));
    // The header names the times by the file's kind; the recovered row says
    // so in words and is tinted, the live ones are not.
    auto header = [&](RecordColumn c) {
        return l.model().headerData(static_cast<int>(c), Qt::Horizontal, Qt::DisplayRole);
    };
    QCOMPARE(header(RecordColumn::FirstTime).toString(), QStringLiteral("Last accessed (UTC)"));
    QCOMPARE(header(RecordColumn::SecondTime).toString(), QStringLiteral("Last modified (UTC)"));
    QCOMPARE(
        l.model()
            .headerData(static_cast<int>(RecordColumn::FirstTime), Qt::Horizontal, Qt::ToolTipRole)
            .toString(),
        QStringLiteral("In UTC"));
    // Row 3 is bravo, the deleted entry, shown as recovered; column 1 of that row has a background
    // and row 0's has none.
    QCOMPARE(l.cell(3, RecordColumn::Status), QStringLiteral("recovered"));
    QCOMPARE(l.cell(0, RecordColumn::Status), QStringLiteral("live"));
    QVERIFY(l.model().index(3, 1).data(Qt::BackgroundRole).isValid());
    QVERIFY(!l.model().index(0, 1).data(Qt::BackgroundRole).isValid());
    // Alpha, record 1, accessed one hour after base.
    QCOMPARE(l.cell(1, RecordColumn::FirstTime), QStringLiteral("2013-03-10 01:00:00"));
    QCOMPARE(l.cell(0, RecordColumn::CacheFile), QStringLiteral("f0[1].htm"));
    QVERIFY(Contains(l.h.logLines(), "Records found: 5"));

    // Back empties the records with the contents.
    l.h.window().lblSearch_Click();
    // The label loses its count along with the rows.
    QCOMPARE(l.model().rowCount(), 0);
    QCOMPARE(Child<QLabel>(l.h.window(), "lblRecords")->text(), QStringLiteral("Records"));
}

void TestRecords::timesInUtcOrLocalTimeRemembered() {
    qputenv("TZ", "UTC-2");
    tzset();
    {
        Loaded l;
        auto* item = Child<QAction>(l.h.window(), "mnuLocalTime");
        QVERIFY(!item->isChecked());
        item->trigger();
        QVERIFY(item->isChecked());
        // Alpha's 01:00 UTC shown in UTC+02:00 is 03:00.
        QCOMPARE(l.cell(1, RecordColumn::FirstTime), QStringLiteral("2013-03-10 03:00:00"));
        QVERIFY(l.model()
                    .headerData(static_cast<int>(RecordColumn::FirstTime), Qt::Horizontal,
                                Qt::ToolTipRole)
                    .toString()
                    .contains(QStringLiteral("local time")));
        // The settings text may end its lines in CRLF or LF; either form counts.
        QVERIFY(l.h.settingsText().find("[Records]\r\nLocalTime=1") != std::string::npos ||
                l.h.settingsText().find("[Records]\nLocalTime=1") != std::string::npos);
        // A window opened later reads the switch back.
        MainWindow second(
            MainWindowServices{l.h.settings, l.h.log, l.h.toolkit, l.h.shell, l.h.toolkit, {}});
        // This second window shares the harness's settings, where LocalTime=1 was written above,
        // and is given no file: its switch comes from the settings alone.
        second.startUp("");
        QVERIFY(second.records().panel().model().localZone());
        QVERIFY(Child<QAction>(second, "mnuLocalTime")->isChecked());
    }
    qunsetenv("TZ");
    tzset();
}

void TestRecords::oneZoneAtATimeAndTheRecordingMachinesTimeAsStored() {
    qputenv("TZ", "UTC-2");
    tzset();
    {
        Harness h;
        IndexDatEntry daily;
        daily.location = ":2013031020130311: mary@http://daily.example/";
        // Visited at 01:00 UTC; the second time, 03:00, is the recording machine's own and is kept
        // as stored.
        daily.lastAccessed = kBase + kHourTicks;
        daily.lastModified = kBase + 3 * kHourTicks;
        h.dir.write("index.dat", BuildIndexDat({daily}));
        h.toolkit.answers = {MsgAnswer::Ok};
        QVERIFY(h.startUpShown(h.dir.file("index.dat")));
        RecordsModel& model = h.window().records().panel().model();
        auto header = [&](RecordColumn c) {
            return model.headerData(static_cast<int>(c), Qt::Horizontal, Qt::DisplayRole)
                .toString();
        };
        auto cell = [&](RecordColumn c) {
            return model.index(0, static_cast<int>(c)).data().toString();
        };
        const QString stored = QStringLiteral("Visited (recording machine's local time)");
        // Before the switch, the first time is in UTC and the stored time sits under its own
        // header.
        QCOMPARE(header(RecordColumn::FirstTime), QStringLiteral("Visited (UTC)"));
        QCOMPARE(header(RecordColumn::SecondTime), stored);
        QCOMPARE(cell(RecordColumn::FirstTime), QStringLiteral("2013-03-10 01:00:00"));
        TimelineBar& timeline = h.window().records().panel().timeline();
        Child<QAction>(h.window(), "mnuLocalTime")->trigger();
        // One zone at a time: the converted column names it, the timeline
        // and the properties follow; the recording machine's time stays as
        // stored under its own name.
        QCOMPARE(header(RecordColumn::FirstTime), QStringLiteral("Visited (UTC+02:00)"));
        // The switch moves only the converted column: 01:00 UTC becomes 03:00 UTC+02:00, while the
        // stored column still reads 03:00 under an unchanged header.
        QCOMPARE(cell(RecordColumn::FirstTime), QStringLiteral("2013-03-10 03:00:00"));
        QCOMPARE(header(RecordColumn::SecondTime), stored);
        QCOMPARE(cell(RecordColumn::SecondTime), QStringLiteral("2013-03-10 03:00:00"));
        // A fixed width, then a mouse move with no button over the timeline; the tooltip it raises
        // gives the hovered time in the zone now shown.
        timeline.resize(240, 50);
        QMouseEvent hover(QEvent::MouseMove, QPointF(15, 20), timeline.mapToGlobal(QPointF(15, 20)),
                          Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&timeline, &hover);
        QVERIFY(QToolTip::text().startsWith(QStringLiteral("2013-03-10 03:00 UTC+02:00")));
        h.window().records().panel().table().selectRow(0);
        h.window().records().mnuRecordProperties_Click();
        auto* dialog = h.window().findChild<QDialog*>(QStringLiteral("dlgRecordProperties"));
        QVERIFY(dialog);
        // The properties list follows too: the converted time's row is named with the offset, the
        // stored one by its own name.
        auto* fields = dialog->findChild<QTableWidget*>(QStringLiteral("tblRecordFields"));
        QStringList names;
        for (int row = 0; row < fields->rowCount(); ++row) names << fields->item(row, 0)->text();
        QVERIFY(names.contains(QStringLiteral("Visited (UTC+02:00)")));
        QVERIFY(names.contains(stored));
        dialog->close();
    }
    qunsetenv("TZ");
    tzset();
}

void TestRecords::sortAndFilterKeepCommandsOnTheRightRecord() {
    Loaded l;
    // By URL, then again for descending; a filter on top.
    l.model().sort(static_cast<int>(RecordColumn::Url), Qt::AscendingOrder);
    // Ascending, alpha comes first; it is record 1 in file order.
    QCOMPARE(l.urls().first(), QStringLiteral("http://alpha.example/a"));
    l.select(0);  // alpha, kept selected through the next sort
    l.model().sort(static_cast<int>(RecordColumn::Url), Qt::DescendingOrder);
    // The selection follows the record, not the row: record 1 is still selected, and now current
    // at row 4, the last in descending order.
    QCOMPARE(l.panel().selectedRecords(), std::vector<std::size_t>{1});
    QCOMPARE(l.panel().table().currentIndex().row(), 4);
    QCOMPARE(l.urls(), (QStringList{"http://echo.example/e", "http://delta.example/d",
                                    "http://charlie.example/c", "http://bravo.example/B",
                                    "http://alpha.example/a"}));
    l.panel().filterField().setText(QStringLiteral("A.EXAMPLE"));  // case ignored
    // A.EXAMPLE matches delta.example as well as alpha.example, since "delta.example" ends in
    // "a.example"; the descending order puts delta first.
    QCOMPARE(l.urls(), (QStringList{"http://delta.example/d", "http://alpha.example/a"}));
    QCOMPARE(Child<QLabel>(l.h.window(), "lblRecordCount")->text(),
             QStringLiteral("2 of 5 records"));

    // Copy, a look-up through the menu and Launch take the row shown.
    l.select(1);
    // Row 1 of the filtered, descending list is alpha, and Copy takes its URL.
    l.h.window().records().mnuRecordCopy_Click();
    QCOMPARE(l.h.toolkit.clipboard.back(), std::string("http://alpha.example/a"));
    // A look-up service of the settings, from the records' own submenu.
    l.h.toolkit.choose = QStringLiteral("mnuURLCheckSafeWeb");
    // A right-click on row 1; the test toolkit picks the menu item named in choose, and the
    // look-up opens one address through the shell, ending in alpha's host.
    PressOnList(&l.panel().table(), Qt::RightButton, Qt::RightButton, 1);
    QCOMPARE(l.h.shell.opened.size(), std::size_t{1});
    QVERIFY2(
        QString::fromStdString(l.h.shell.opened.back()).endsWith(QStringLiteral("alpha.example")),
        l.h.shell.opened.back().c_str());
    l.select(0);
    l.h.toolkit.choose = QStringLiteral("mnuRecordOpen");
    // Yes answers the question the launch asks before opening.
    l.h.toolkit.answers = {MsgAnswer::Yes};
    PressOnList(&l.panel().table(), Qt::RightButton, Qt::RightButton, 0);
    // One popup from each right-click; the second holds the records' own items, Copy rows among
    // them.
    QCOMPARE(l.h.toolkit.popups.size(), std::size_t{2});
    QVERIFY(l.h.toolkit.popups.back().contains(QStringLiteral("mnuCopyRows")));
    // Launch opened delta, the record at row 0 of the filtered list.
    QCOMPARE(l.h.shell.opened.back(), std::string("http://delta.example/d"));

    // The status choice: only the recovered record.
    l.panel().filterField().clear();
    // The status choice alone: bravo is the only recovered record.
    l.panel().statusChoice().setCurrentIndex(
        l.panel().statusChoice().findText(QStringLiteral("recovered")));
    QCOMPARE(l.urls(), QStringList{"http://bravo.example/B"});
    l.select(0);
    l.h.window().records().mnuRecordCopy_Click();
    QCOMPARE(l.h.toolkit.clipboard.back(), std::string("http://bravo.example/B"));
    // The LEAK type on top of recovered leaves no row: the two choices narrow together.
    l.panel().typeChoice().setCurrentIndex(l.panel().typeChoice().findText(QStringLiteral("LEAK")));
    QCOMPARE(l.model().rowCount(), 0);

    // Offline: the record's look-ups and Launch are refused like the contents list's.
    l.panel().statusChoice().setCurrentIndex(0);
    // Index 0 of each choice shows every record again.
    l.panel().typeChoice().setCurrentIndex(0);
    // Offline is set in the settings, which the next popup reads.
    l.h.settings.write("Lookups", "Offline", "1");
    // No item chosen, so the popup only records what it offered.
    l.h.toolkit.choose.clear();
    PressOnList(&l.panel().table(), Qt::RightButton, Qt::RightButton, 0);
    // Launch and the look-up are disabled in the popup, while Copy rows stays enabled.
    QVERIFY(!l.h.toolkit.popups.back()[QStringLiteral("mnuRecordOpen")].enabled);
    QVERIFY(!l.h.toolkit.popups.back()[QStringLiteral("mnuRecordWendel")].enabled);
    QVERIFY(l.h.toolkit.popups.back()[QStringLiteral("mnuCopyRows")].enabled);
}

void TestRecords::popupKeysOpenTheRecordsMenuAtTheCurrentRow() {
    Loaded l;
    // Keys go to the widget with focus, so the table gets it first.
    l.panel().table().setFocus();
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {{Qt::Key_Menu, Qt::NoModifier},
                                                              {Qt::Key_F10, Qt::ShiftModifier}};
    int row = 0;
    // Row 1 for the Menu key, row 2 for Shift+F10; each popup chooses Copy, so the clipboard must
    // then hold that row's URL.
    for (const auto& [key, modifiers] : keys) {
        l.select(++row);
        l.h.toolkit.choose = QStringLiteral("mnuRecordCopy");
        QTest::keyClick(&l.panel().table(), key, modifiers);
        QVERIFY(l.h.toolkit.popups.back().contains(QStringLiteral("mnuCopyRows")));
        QCOMPARE(QString::fromStdString(l.h.toolkit.clipboard.back()),
                 l.cell(row, RecordColumn::Url));
    }
    // One popup per key and no more.
    QCOMPARE(l.h.toolkit.popups.size(), std::size_t{2});
}

void TestRecords::copyRowsTakesTheSelectedRowsWithAHeader() {
    Loaded l;
    // Ascending: alpha, bravo, charlie, delta, echo.
    l.model().sort(static_cast<int>(RecordColumn::Url), Qt::AscendingOrder);
    auto* selection = l.panel().table().selectionModel();
    // Row 3 (delta) is selected before row 0 (alpha); Select adds to the selection rather than
    // replacing it.
    for (int row : {3, 0}) {
        selection->select(l.model().index(row, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    l.h.window().records().mnuCopyRows_Click();
    const std::string copied = l.h.toolkit.clipboard.back();
    std::istringstream lines(copied);
    std::string header, first, second, more;
    std::getline(lines, header);
    std::getline(lines, first);
    std::getline(lines, second);
    // The header row begins with these tab-separated column names.
    QVERIFY(header.rfind("file\toffset\ttype\tstatus", 0) == 0);
    // Shown order, not the order they were selected in.
    QVERIFY(first.find("http://alpha.example/a") != std::string::npos);
    QVERIFY(second.find("http://delta.example/d") != std::string::npos);
    // Two rows only: a third line, if any, is empty.
    QVERIFY(!std::getline(lines, more) || more.empty());
}

void TestRecords::showRawEntryShowsTheRecordsBlocksInHex() {
    Loaded l;
    l.model().sort(static_cast<int>(RecordColumn::Url), Qt::AscendingOrder);
    l.select(2);  // charlie
    // recordAt turns the shown row into the record's index in the file, and offset gives where its
    // entry starts.
    const std::size_t record = l.model().list().recordAt(2);
    const std::uint64_t offset = l.model().list().table().offset(record);
    l.h.window().records().mnuShowRawEntry_Click();
    // The Records tab stays; a window shows the record's bytes.
    QVERIFY(!l.panel().isHidden());
    auto* dialog = l.h.window().findChild<QDialog*>(QStringLiteral("dlgRawEntry"));
    QVERIFY(dialog);
    // The window's title ends with the entry's offset as OffsetText writes it.
    QVERIFY(dialog->windowTitle().endsWith(QString::fromStdString(OffsetText(offset))));
    auto* view = dialog->findChild<QPlainTextEdit*>(QStringLiteral("txtRawEntry"));
    const QStringList lines = view->toPlainText().split(QLatin1Char('\n'));
    QVERIFY(lines.size() >= 8);  // two blocks at least, 16 bytes a line
    // Each line opens with its address as 8 zero-padded lowercase hexadecimal digits, then two
    // spaces and the bytes; the first line's text part is checked against the same four bytes.
    QVERIFY(lines.first().startsWith(
        QStringLiteral("%1  55 52 4C 20").arg(offset, 8, 16, QLatin1Char('0'))));
    QVERIFY(lines.first().endsWith(QStringLiteral("URL ")) ||
            lines.first().contains(QStringLiteral("URL ")));
    // The location marked in the hex and the text: "http://charlie.example/c".
    // Each line's marks: its hex, then its text.
    QString hex, text;
    // Each marked piece of the location comes as a pair, its hex part then its text part.
    const auto marks = view->extraSelections();
    for (int i = 0; i < marks.size(); ++i)
        (i % 2 ? text : hex) += marks[i].cursor.selectedText() + QLatin1Char(' ');
    QVERIFY(hex.startsWith(QStringLiteral("68 74 74 70")));  // "http"
    // Spaces are removed so the text pieces from several lines join into the whole URL.
    QCOMPARE(text.remove(QLatin1Char(' ')), QStringLiteral("http://charlie.example/c"));
    dialog->close();

    // The file gone: the reason, and no window.
    QVERIFY(std::filesystem::remove(l.path));
    // With the file removed the command has to read it again and fails; Ok answers the message.
    l.h.toolkit.answers = {MsgAnswer::Ok};
    l.h.window().records().mnuShowRawEntry_Click();
    // The message starts with the offset and the path, and the system's reason follows.
    QVERIFY(l.h.toolkit.prompts.back().text.rfind(
                "Could not read the record at " + OffsetText(offset) + " from " + l.path, 0) == 0);
    QVERIFY(l.h.toolkit.prompts.back().text.find("No such file") != std::string::npos);
}

void TestRecords::timelineRangeFiltersTheList() {
    Loaded l;
    TimelineBar& timeline = l.panel().timeline();
    // One bin per 3600 seconds.
    QCOMPARE(timeline.timeline().step, 3600);
    // 24 hourly bins from 00:00; the five records fill the first five, one each.
    std::vector<std::uint32_t> hours(24, 0);
    std::fill(hours.begin(), hours.begin() + 5, 1u);
    QCOMPARE(timeline.timeline().counts, hours);
    // Dragging across the second to the fourth hour: 20 pixels an hour.
    timeline.resize(480, 50);
    // At 20 pixels an hour, x 30 lies in hour 1 and x 70 in hour 3: the range 01:00 to 04:00 holds
    // alpha, echo and bravo, kept in file order.
    QTest::mousePress(&timeline, Qt::LeftButton, {}, QPoint(30, 20));
    QMouseEvent move(QEvent::MouseMove, QPointF(70, 20), timeline.mapToGlobal(QPointF(70, 20)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&timeline, &move);
    QTest::mouseRelease(&timeline, Qt::LeftButton, {}, QPoint(70, 20));
    QCOMPARE(l.urls(), (QStringList{"http://alpha.example/a", "http://echo.example/e",
                                    "http://bravo.example/B"}));
    QCOMPARE(Child<QLabel>(l.h.window(), "lblRecordCount")->text(),
             QStringLiteral("3 of 5 records"));
    // The range and the text filter together.
    l.panel().filterField().setText(QStringLiteral("echo"));
    // Both filters hold: echo is the only record in the range whose URL contains echo.
    QCOMPARE(l.urls(), QStringList{"http://echo.example/e"});
    l.panel().filterField().clear();
    // The range is written out with its count, and the button clears it.
    QLabel& range = l.panel().rangeLabel();
    // From the start of the first hour chosen to the end of the last: hours 1 to 3 run 01:00 to
    // 04:00.
    QCOMPARE(range.text(), QStringLiteral("2013-03-10 01:00 to 04:00 UTC: 3 records"));
    QVERIFY(l.panel().clearRangeButton().isEnabled());
    l.panel().clearRangeButton().click();
    QCOMPARE(l.model().rowCount(), 5);
    // Clearing leaves no range and disables the button again.
    QVERIFY(!timeline.range());
    QVERIFY(!l.panel().clearRangeButton().isEnabled());
    // From the keyboard: the cursor to the third hour, Shift+Right twice
    // stretches the range, Escape clears it, Space chooses one hour.
    timeline.setFocus();
    // Home puts the cursor on hour 0 and two Rights move it to hour 2, choosing no range yet.
    QTest::keyClick(&timeline, Qt::Key_Home);
    QTest::keyClick(&timeline, Qt::Key_Right);
    QTest::keyClick(&timeline, Qt::Key_Right);
    QVERIFY(!timeline.range());
    // Shift+Right twice stretches from hour 2 to hour 4, 02:00 to 05:00: echo, bravo and charlie.
    QTest::keyClick(&timeline, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&timeline, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(range.text(), QStringLiteral("2013-03-10 02:00 to 05:00 UTC: 3 records"));
    QCOMPARE(l.urls(), (QStringList{"http://echo.example/e", "http://bravo.example/B",
                                    "http://charlie.example/c"}));
    QTest::keyClick(&timeline, Qt::Key_Escape);
    QCOMPARE(l.model().rowCount(), 5);
    // End moves to hour 23 and Space chooses that one hour, which runs into the next day, so both
    // dates are written and no record falls in it.
    QTest::keyClick(&timeline, Qt::Key_End);
    QTest::keyClick(&timeline, Qt::Key_Space);
    QCOMPARE(range.text(), QStringLiteral("2013-03-10 23:00 to 2013-03-11 00:00 UTC: 0 records"));
    QCOMPARE(l.model().rowCount(), 0);
    // A click without a drag clears the range.
    QTest::mouseClick(&timeline, Qt::LeftButton, {}, QPoint(300, 20));
    // x 300 is hour 15, but a click with no drag clears the range instead of choosing that hour.
    QCOMPARE(l.model().rowCount(), 5);
}

void TestRecords::exportWritesTheShownRowsInOrder_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("firstLine");
    // The file's ending picks the format, and each is told apart by its first line.
    QTest::newRow("csv") << "out.csv"
                         << "file,offset,type,status";
    QTest::newRow("jsonl") << "out.jsonl"
                           << "{\"file\":";
    QTest::newRow("html") << "out.html"
                          << "<!DOCTYPE html>";
    QTest::newRow("bodyfile") << "out.body"
                              << "0|";
    // An ending not known falls back to CSV.
    QTest::newRow("no known ending is CSV") << "out.txt"
                                            << "file,offset,type,status";
}

void TestRecords::exportWritesTheShownRowsInOrder() {
    QFETCH(QString, name);
    QFETCH(QString, firstLine);
    Loaded l;
    // Descending by URL with a.example filtered leaves delta, then alpha.
    l.model().sort(static_cast<int>(RecordColumn::Url), Qt::DescendingOrder);
    l.panel().filterField().setText(QStringLiteral("a.example"));
    const std::string target = l.h.dir.file(name.toStdString());
    l.h.toolkit.saveNames = {target};
    l.h.toolkit.answers = {MsgAnswer::Yes};  // the rows shown
    l.h.window().records().mnuExportRecords_Click();
    // The closing message names the file written.
    QCOMPARE(l.h.toolkit.prompts.back().text, "File saved as: " + target);
    const std::string written = l.read(target);
    QVERIFY2(written.rfind(firstLine.toStdString(), 0) == 0, written.substr(0, 80).c_str());
    // delta before alpha, and no other record.
    const auto delta = written.find("delta.example");
    const auto alpha = written.find("alpha.example");
    // Both are written, in the shown order, and the three others are absent.
    QVERIFY(delta != std::string::npos && alpha != std::string::npos && delta < alpha);
    for (const char* other : {"bravo.example", "charlie.example", "echo.example"})
        QVERIFY(written.find(other) == std::string::npos);
    // The save dialog's filter offers JSON Lines whichever name is chosen.
    QVERIFY(l.h.toolkit.saveCalls.back().filter.find("*.jsonl") != std::string::npos);
    // The report says what it holds, from what and how.
    if (name.endsWith(".html")) {
        // The HTML export also describes its source: the path, the size in grouped digits, the
        // filter, the shown count and the program.
        for (const std::string& line :
             {"<tr><th>Source file</th><td>" + l.path + "</td></tr>",
              "<tr><th>Size</th><td>" + GroupedCount(std::filesystem::file_size(l.path)) +
                  " bytes</td></tr>",
              std::string("<tr><th>Filter</th><td>text &quot;a.example&quot;</td></tr>"),
              std::string("<tr><th>Records</th><td>2 of 5 records</td></tr>"),
              std::string("<tr><th>Program</th><td>Tessaly ")}) {
            QVERIFY2(written.find(line) != std::string::npos, line.c_str());
        }
    }
}

// The case's dialog, typed once: the report holds every record (the filter
// said, not applied), the file's SHA-256 and the case as text; the next
// report's dialog begins with what was typed.
void TestRecords::caseReportRemembersTheCaseAndHoldsEveryRecordAndSource() {
    Loaded l;
    l.panel().filterField().setText(QStringLiteral("a.example"));
    // Returns the visible dialog of that name; one from an earlier call may still be a hidden
    // child of the window.
    const auto openDialog = [&] {
        l.h.window().records().mnuCaseReport_Click();
        CaseReportDialog* shown = nullptr;
        for (auto* d : l.h.window().findChildren<CaseReportDialog*>("dlgCaseReport"))
            if (d->isVisible()) shown = d;
        return shown;
    };
    CaseReportDialog* dialog = openDialog();
    QVERIFY(dialog);
    // Nothing remembered yet: the case number starts empty.
    QCOMPARE(dialog->fields().number, std::string());
    dialog->findChild<QLineEdit*>("txtCaseNumber")->setText(QStringLiteral("2026-17"));
    // Markup in the examiner's name, to check that the page escapes it.
    dialog->findChild<QLineEdit*>("txtExaminer")->setText(QStringLiteral("<script>x</script>"));
    dialog->findChild<QPlainTextEdit*>("txtCaseNotes")
        ->setPlainText(QStringLiteral("seized 12-01\n\nlaptop"));
    const std::string target = l.h.dir.file("report.html");
    l.h.toolkit.saveNames = {target};
    // Accepting asks for the file name, queued just above, and writes the report.
    dialog->accept();
    QCOMPARE(l.h.toolkit.prompts.back().text, "File saved as: " + target);
    // Only the HTML report is offered.
    QCOMPARE(l.h.toolkit.saveCalls.back().filter, std::string("HTML report (*.html)|*.html"));

    const std::string page = l.read(target);
    // The report's digest must equal that of the file's bytes, computed here apart from the
    // program with Qt.
    const QByteArray sha256 = QCryptographicHash::hash(QByteArray::fromStdString(l.read(l.path)),
                                                       QCryptographicHash::Sha256)
                                  .toHex();
    // bravo and echo lie outside the a.example filter yet appear: the filter is named, not
    // applied. The notes' blank line becomes two <br>, and the examiner's markup appears only
    // escaped.
    for (const std::string& text : std::vector<std::string>{
             "<td>2026-17</td>", "&lt;script&gt;x&lt;/script&gt;",
             "<p class=\"notes\">seized 12-01<br><br>laptop</p>", sha256.toStdString(),
             std::string("text &quot;a.example&quot; (shown in the window; the report holds every "
                         "record)"),
             std::string("alpha.example"), std::string("bravo.example"),
             std::string("echo.example"), std::string("<svg")}) {
        QVERIFY2(page.find(text) != std::string::npos, text.c_str());
    }
    // No raw script tag anywhere in the page.
    QVERIFY(page.find("<script") == std::string::npos);

    dialog = openDialog();
    QVERIFY(dialog);
    // The reopened dialog holds the three values typed, the examiner's raw text included.
    QCOMPARE(dialog->fields().number, std::string("2026-17"));
    QCOMPARE(dialog->fields().examiner, std::string("<script>x</script>"));
    QCOMPARE(dialog->fields().notes, std::string("seized 12-01\n\nlaptop"));
    dialog->reject();
}

// A read stopped at the row budget made no digests: the report's own read
// makes them, and the file stays as it was.
void TestRecords::caseReportHashesAFileWhoseReadStoppedEarly() {
    Harness h;
    // A budget of two rows for five records stops the read early.
    h.window().setRowBudget(2);
    const std::string path = h.dir.file("index.dat");
    QVERIFY(WriteIndexDat(path, Entries()));
    const std::string before = Loaded::Read(path);
    h.toolkit.answers = {MsgAnswer::Ok, MsgAnswer::Ok};
    QVERIFY(h.startUpShown("\"" + path + "\""));
    h.window().lblRecords_Click();
    const std::vector<SourceRead> sources = h.window().records().caseSources();
    QCOMPARE(sources.size(), std::size_t{1});
    // The stopped read left no provenance, so no digest is known before the report.
    QVERIFY(!sources[0].provenance);
    h.window().records().mnuCaseReport_Click();
    auto* dialog = h.window().findChild<CaseReportDialog*>("dlgCaseReport");
    QVERIFY(dialog);
    const std::string target = h.dir.file("report.html");
    h.toolkit.saveNames = {target};
    dialog->accept();
    // The digest must be of the bytes as they were before the read.
    const QByteArray sha256 =
        QCryptographicHash::hash(QByteArray::fromStdString(before), QCryptographicHash::Sha256)
            .toHex();
    QVERIFY(Loaded::Read(target).find(sha256.toStdString()) != std::string::npos);
    // Reading and hashing left the file byte for byte as it was.
    QCOMPARE(Loaded::Read(path), before);
}

// A name ending in .db is the case database: its sources table is the file
// read, with the digests the read made, and every record belongs to it.
void TestRecords::exportAsACaseDatabaseKeepsTheFileReadWithItsDigests() {
    Loaded l;
    const std::string target = l.h.dir.file("case.db");
    l.h.toolkit.saveNames = {target};
    // No shown-or-all question here: with no filter every record shows.
    l.h.window().records().mnuExportRecords_Click();
    QCOMPARE(l.h.toolkit.prompts.back().text, "File saved as: " + target);
    QVERIFY(l.h.toolkit.saveCalls.back().filter.find("SQLite case database (*.db)") !=
            std::string::npos);
    // Python reads the database back: it prints whether the sources row's path, size, MD5 and
    // SHA-256 match the file, then its record count and outcome; count(source_id) skips NULLs, so
    // (5, 5) means every record names a source.
    const auto rows = test::RunProgram(
        "/usr/bin/python3",
        {"-c",
         "import hashlib, sqlite3, sys\n"
         "db = sqlite3.connect(sys.argv[1])\n"
         "data = open(sys.argv[2], 'rb').read()\n"
         "for path, size, md5, sha256, records, outcome in db.execute(\n"
         "        'select evidence_path, size, md5, sha256, records, outcome from sources'):\n"
         "    print(path == sys.argv[2], size == len(data), md5 == "
         "hashlib.md5(data).hexdigest(),\n"
         "          sha256 == hashlib.sha256(data).hexdigest(), records, outcome)\n"
         "print(db.execute('select count(*), count(source_id) from records').fetchone())\n",
         target, l.path});
    // The whole printed output, compared as one string.
    QCOMPARE(rows.out, std::string("True True True True 5 ok\n(5, 5)\n"));
}

void TestRecords::exportNeverReplacesTheFileRead() {
    Loaded l;
    const std::string before = l.read(l.path);
    // The save dialog returns the evidence file itself.
    l.h.toolkit.saveNames = {l.path};
    l.h.window().records().mnuExportRecords_Click();
    // The export is refused with a message that starts by naming the file, and the file's bytes
    // stay unchanged.
    QVERIFY(l.h.toolkit.prompts.back().text.rfind("Could not save " + l.path, 0) == 0);
    QVERIFY(l.h.toolkit.prompts.back().text.find("Nothing was changed.") != std::string::npos);
    QCOMPARE(l.read(l.path), before);
}

void TestRecords::exportAsksShownOrAllAndOpensAwayFromTheEvidence() {
    Loaded l;
    TempDir out;
    // The proposed name joins the evidence folder's name with " index records.csv".
    const std::string proposed =
        FileNameOf(l.h.dir.path()) + " index records.csv";  // from the evidence's folder and name
    l.panel().filterField().setText(QStringLiteral("a.example"));
    // Cancel: no dialog, nothing written.
    l.h.toolkit.answers = {MsgAnswer::Cancel};
    // Cancel on the shown-or-all question stops before any save dialog.
    l.h.window().records().mnuExportRecords_Click();
    // 2 of 5: delta and alpha match a.example.
    QCOMPARE(l.h.toolkit.prompts.back().text,
             std::string("The filter shows 2 of 5 records.\r\n\r\nExport only the 2 records "
                         "shown? (No exports all 5 records.)"));
    QVERIFY(l.h.toolkit.saveCalls.empty());
    // No: every record, in file order; nothing exported before, so the
    // documents folder.
    l.h.toolkit.answers = {MsgAnswer::No};
    l.h.toolkit.saveNames = {out.file("all.csv")};
    l.h.window().records().mnuExportRecords_Click();
    // With no earlier export the dialog opens in the documents folder, under the proposed name.
    QCOMPARE(l.h.toolkit.saveCalls.back().initialFolder, l.h.toolkit.documents + "/" + proposed);
    const std::string all = l.read(out.file("all.csv"));
    std::size_t at = 0;
    // Each search starts where the previous one matched, so the URLs must appear in this file
    // order.
    for (const char* url : {"delta", "alpha", "echo", "bravo", "charlie"}) {
        at = all.find(std::string(url) + ".example", at);
        QVERIFY2(at != std::string::npos, url);
    }
    // The next export opens where the last went; one saved beside the
    // evidence is not followed there.
    l.h.toolkit.answers = {MsgAnswer::Yes};
    // Saved beside the evidence, in the test's own folder.
    l.h.toolkit.saveNames = {l.h.dir.file("shown.csv")};
    l.h.window().records().mnuExportRecords_Click();
    // This dialog opens in out, where the export before went.
    QCOMPARE(l.h.toolkit.saveCalls.back().initialFolder, out.path() + "/" + proposed);
    // Yes exported the rows shown, which leave echo out.
    QVERIFY(l.read(l.h.dir.file("shown.csv")).find("echo.example") == std::string::npos);
    l.h.toolkit.answers = {MsgAnswer::Yes};
    // An empty name: the save dialog cancelled.
    l.h.toolkit.saveNames = {""};
    l.h.window().records().mnuExportRecords_Click();
    // The save beside the evidence is not followed: the dialog opens in the documents folder
    // again.
    QCOMPARE(l.h.toolkit.saveCalls.back().initialFolder, l.h.toolkit.documents + "/" + proposed);
    // Every record showing: no question.
    l.panel().filterField().clear();
    // Prompts counted before the export; with no filter no question is asked, so the count stays.
    const std::size_t asked = l.h.toolkit.prompts.size();
    l.h.toolkit.saveNames = {""};
    l.h.window().records().mnuExportRecords_Click();
    QCOMPARE(l.h.toolkit.prompts.size(), asked);
    // The test toolkit met no call it had no answer for.
    QVERIFY(l.h.toolkit.unexpected.empty());
}

void TestRecords::aFileThatIsNotAnIndexFileSaysSoOnTheRecordsTab() {
    Harness h;
    // Readable text given the .dat ending, so it is found and tried as an index file.
    h.dir.write("notes.dat", std::string("hello, this is no cache file\n") + std::string(64, 'x'));
    h.toolkit.answers = {MsgAnswer::Ok};
    QVERIFY(h.startUpShown(h.dir.file("notes.dat")));
    h.window().lblRecords_Click();
    const QString text = Child<QLabel>(h.window(), "lblRecordCount")->text();
    // The count text gives 0 of 0 and the reason, quoting the file's first bytes as its signature.
    QVERIFY2(text.startsWith(QStringLiteral(
                 "0 of 0 records; not an MSIE cache file (signature \"hello, this is no ca")),
             qPrintable(text));
}

void TestRecords::propertiesListEveryFieldAndTheHeaders() {
    Loaded l;
    l.select(0);
    l.h.window().records().mnuRecordProperties_Click();
    auto* dialog = l.h.window().findChild<QDialog*>(QStringLiteral("dlgRecordProperties"));
    QVERIFY(dialog);
    auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("tblRecordFields"));
    // Finds a field's value by its name in column 0; (no row) marks an absent field.
    const auto value = [&](const QString& name) {
        for (int row = 0; row < table->rowCount(); ++row) {
            if (table->item(row, 0)->text() == name) return table->item(row, 1)->text();
        }
        return QStringLiteral("(no row)");
    };
    // The list's names and its hexadecimal offsets.
    QCOMPARE(value(QStringLiteral("URL")), QStringLiteral("http://delta.example/d"));
    // The offset matches the list's Offset cell and is written in hexadecimal.
    QCOMPARE(value(QStringLiteral("Offset")), l.cell(0, RecordColumn::Offset));
    QVERIFY(value(QStringLiteral("Offset")).startsWith(QStringLiteral("0x")));
    QCOMPARE(value(QStringLiteral("Last accessed (UTC)")), l.cell(0, RecordColumn::FirstTime));
    // No row carries the internal name primary_time; the time appears under the header's name.
    QCOMPARE(value(QStringLiteral("primary_time")), QStringLiteral("(no row)"));
    // A value the column cuts is whole in its tooltip.
    for (int row = 0; row < table->rowCount(); ++row)
        QCOMPARE(table->item(row, 1)->toolTip(), table->item(row, 1)->text());
    QVERIFY(dialog->findChild<QPlainTextEdit*>(QStringLiteral("txtRecordHeaders"))
                ->toPlainText()
                .contains(QStringLiteral("Content-Type: text/html")));
    dialog->close();
}

namespace {

// Every status and count text shown is drawn within its label, with the
// whole text kept and given by the tooltip where it is cut; the texts of the
// status line stand side by side inside it. The names of those cut.
QStringList StatusTextsFit(MainWindow& w) {
    QStringList cut;
    QList<QRect> taken;
    // Every ElidedLabel under the window, visible ones only.
    for (ElidedLabel* label : w.findChildren<ElidedLabel*>()) {
        if (!label->isVisible()) continue;
        const QString name = label->objectName();
        const QString shown = label->shownText();
        // Width in pixels of the text as drawn, compared with the label's content area.
        const int drawn = label->fontMetrics().horizontalAdvance(shown);
        if (drawn > label->contentsRect().width()) {
            // qFail records the failure and returns; the helper goes on, and the caller checks
            // currentTestFailed afterwards.
            QTest::qFail(qPrintable(name + " is drawn wider than it is"), __FILE__, __LINE__);
        }
        // Labels in the status bar must lie inside it and must not overlap a label already
        // checked.
        if (label->parentWidget() == w.statusBar()) {
            const QRect at = label->geometry();
            if (!w.statusBar()->rect().contains(at)) {
                QTest::qFail(qPrintable(name + " runs out of the status line"), __FILE__, __LINE__);
            }
            for (const QRect& other : taken) {
                if (other.intersects(at)) {
                    QTest::qFail(qPrintable(name + " is over another text"), __FILE__, __LINE__);
                }
            }
            taken << at;
        }
        // Shown text equal to the whole text means nothing was cut.
        if (shown == label->text()) continue;
        cut << name;
        // A tooltip event at the label's centre; the tooltip raised must hold the uncut text.
        QHelpEvent help(QEvent::ToolTip, label->rect().center(),
                        label->mapToGlobal(label->rect().center()));
        QApplication::sendEvent(label, &help);
        if (QToolTip::text() != label->text()) {
            QTest::qFail(qPrintable(name + "'s tooltip is not its whole text"), __FILE__, __LINE__);
        }
        // Hidden so the next label's tooltip is read afresh.
        QToolTip::hideText();
    }
    return cut;
}

}  // namespace

void TestRecords::statusTextsAreCutNotDrawnOver_data() {
    QTest::addColumn<bool>("smallest");
    QTest::newRow("minimum size") << true;
    QTest::newRow("large") << false;
}

// The status line names the file read, by a long path; beside it the
// records' count, above the list the timeline's range and under the
// contents the find bar's count.
void TestRecords::statusTextsAreCutNotDrawnOver() {
    QFETCH(bool, smallest);
    // The folder name three times over makes a path too long for the smallest window's status
    // line.
    const std::string folder = "a-case-folder-with-a-long-name-as-examiners-make-them/";
    Loaded l(folder + folder + folder + "index.dat");
    MainWindow& w = l.h.window();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Either the window's minimum size or a large 1900 by 1000.
    w.resize(smallest ? w.minimumSize() : QSize(1900, 1000));
    TimelineBar& timeline = l.panel().timeline();
    timeline.setFocus();
    // Home then Space chooses hour 0, so the range label is shown too.
    QTest::keyClick(&timeline, Qt::Key_Home);
    QTest::keyClick(&timeline, Qt::Key_Space);
    QVERIFY(timeline.range());
    // Lets the layout settle before widths and positions are measured.
    QCoreApplication::processEvents();
    QVERIFY(Child<ElidedLabel>(w, "lblRecordCount")->isVisible());
    QVERIFY(Child<ElidedLabel>(w, "lblTimelineRange")->isVisible());
    const QStringList cutOnRecords = StatusTextsFit(w);
    // Stops here if the helper recorded a failure.
    QVERIFY(!QTest::currentTestFailed());

    w.lblContent_Click();
    auto* contents = Child<ReportList>(w, "lvwContents");
    contents->setFocus();
    // Ctrl+F on the contents list opens the find bar and its count.
    QTest::keyClick(contents, Qt::Key_F, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QVERIFY(Child<ElidedLabel>(w, "lblFindCount")->isVisible());
    const QStringList cutOnContents = StatusTextsFit(w);
    QVERIFY(!QTest::currentTestFailed());
    // The path is too long for the smallest window, and whole in a large one.
    QCOMPARE(cutOnRecords.contains("lblStatus"), smallest);
    QCOMPARE(cutOnContents.contains("lblStatus"), smallest);
}

void TestRecords::findBarFiltersTheRawRows() {
    Loaded l;
    l.h.window().lblContent_Click();
    auto* contents = Child<ReportList>(l.h.window(), "lvwContents");
    auto* bar = Child<QLineEdit>(l.h.window(), "txtFindContents");
    const int all = contents->model()->rowCount();
    QVERIFY(bar->isHidden());  // the designed layout, until asked for
    l.h.window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&l.h.window()));
    // Height before the bar opens, compared when it opens and again when it closes.
    const int listHeight = contents->height();
    contents->setFocus();
    QTest::keyClick(contents, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(!bar->isHidden());
    // The list gives up room for the bar, which sits below it.
    QVERIFY(contents->height() < listHeight);
    QVERIFY(bar->geometry().top() >= contents->geometry().bottom());

    auto* count = Child<QLabel>(l.h.window(), "lblFindCount");
    QVERIFY(count->isVisible());
    // Every row matches the empty text: N of N.
    QCOMPARE(count->text(), QStringLiteral("%1 of %1 rows").arg(all));
    QVERIFY(count->geometry().left() >= bar->geometry().right());

    // Letter case ignored, as in the records' filter; a key that narrows the
    // text and one that widens it again; commands take the row shown.
    QTest::keyClicks(bar, QStringLiteral("CHARLIEX"));
    // CHARLIEX matches no row; Backspace widens it to CHARLIE, which finds charlie's row with case
    // ignored.
    QCOMPARE(contents->model()->rowCount(), 0);
    QCOMPARE(count->text(), QStringLiteral("0 of %1 rows").arg(all));
    QTest::keyClick(bar, Qt::Key_Backspace);
    QCOMPARE(contents->model()->rowCount(), 1);
    QCOMPARE(count->text(), QStringLiteral("1 of %1 rows").arg(all));
    // Copy takes the shown row 0, which is charlie.
    contents->selectionModel()->setCurrentIndex(
        contents->model()->index(0, 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    l.h.window().listsMenu().mnuCopy_Click();
    QCOMPARE(l.h.toolkit.clipboard.back(), std::string("http://charlie.example/c"));
    bar->setText(QStringLiteral("\u20ac\u4e00"));  // no Windows-1252 byte for the second
    QCOMPARE(contents->model()->rowCount(), 0);

    // Escape closes the bar: every row again, the list at its designed size.
    QTest::keyClick(bar, Qt::Key_Escape);
    // Escape hides the bar, shows every row and returns the list to its height.
    QVERIFY(bar->isHidden());
    QCOMPARE(contents->model()->rowCount(), all);
    QCOMPARE(contents->height(), listHeight);
    l.h.window().hide();
}

void TestRecords::findBarTakesRowsThatComeWhileItFilters() {
    ContentsModel model;
    ContentsFindProxy find(model);
    const auto batch = [](std::initializer_list<const char*> texts) {
        ContentsRows rows;
        for (const char* t : texts) rows.append(t);
        return rows;
    };
    const auto shown = [&] {
        QStringList out;
        for (int r = 0; r < find.rowCount(); ++r) out << find.index(r, 0).data().toString();
        return out;
    };
    model.appendRows(batch({"http://a.example/", "http://b.example/"}));
    // B. matches only b.example in the first batch.
    find.setText(std::string("B."));
    QCOMPARE(shown(), QStringList{"http://b.example/"});
    // A batch that arrives while the bar filters: its matches follow in file order.
    model.appendRows(batch({"http://c.example/", "ftp://b.example/", "http://bb.example/"}));
    QCOMPARE(shown(), (QStringList{"http://b.example/", "ftp://b.example/", "http://bb.example/"}));
    QCOMPARE(find.matches(), std::size_t{3});
    // Proxy row 1 is source row 3, the ftp row; source row 4 is proxy row 2; source row 2,
    // c.example, has no proxy row.
    QCOMPARE(find.mapToSource(find.index(1, 0)).row(), 3);
    QCOMPARE(find.mapFromSource(model.index(4, 0)).row(), 2);
    QVERIFY(!find.mapFromSource(model.index(2, 0)).isValid());  // not shown
    // A text that no longer holds the last one looks at every row again.
    find.setText(std::string("http"));
    // http does not contain B., so every row is checked again: the four http rows match and the
    // ftp one does not.
    QCOMPARE(find.matches(), std::size_t{4});
    find.setText(std::nullopt);  // text with no stored bytes: nothing
    QCOMPARE(find.rowCount(), 0);
    find.setText(std::string("example"));
    // Clearing the model leaves the proxy with no rows.
    model.clear();
    QCOMPARE(find.rowCount(), 0);
}

void TestRecords::aReadShowsItsProgressAndStops_data() {
    QTest::addColumn<bool>("commandLine");
    QTest::newRow("from the files list") << false;
    // Read only once the window shows, so that it can be watched and stopped.
    QTest::newRow("named on the command line") << true;
}

void TestRecords::aReadShowsItsProgressAndStops() {
    QFETCH(bool, commandLine);
    Harness h;
    const std::string path = h.dir.file("big.dat");
    // 20000 generated entries make a read long enough to be watched and stopped.
    QVERIFY(WriteIndexDat(path, GenerateIndexDatEntries(20000, 7)));
    const auto size = std::filesystem::file_size(path);
    auto* search = Child<QLabel>(h.window(), "lblSearch");
    if (commandLine) {
        h.toolkit.answers = {MsgAnswer::Ok};
        // Started before the window shows: the read has not begun, so the button does not read
        // Stop.
        h.window().startUp(path);
        QVERIFY(!h.window().isVisible());
        QVERIFY(search->text() != QStringLiteral("Stop"));
        h.window().show();
        // Waits until the read begins once the window shows.
        QTRY_VERIFY(h.window().contentsFile() == path);
    } else {
        h.window().ExtractContents(path, ExtractFrom::FilesList);
    }
    // The bar counts the file's size in KB from the start; the Search button
    // stops the read as it stops a walk.
    auto* bar = Child<QProgressBar>(h.window(), "prgRead");
    QVERIFY(bar->isVisibleTo(&h.window()));
    // The maximum is the size in whole KB plus one: a 10,000-byte file gives 9 + 1 = 10, and a
    // file under 1 KB still gets 1.
    QCOMPARE(bar->maximum(), static_cast<int>(size / 1024 + 1));
    QCOMPARE(search->text(), QStringLiteral("Stop"));
    QVERIFY(search->isEnabled());
    // The Search button, reading Stop, ends the read.
    h.window().lblSearch_Click();
    QVERIFY(h.waitIdle());
    // Once idle the bar is hidden and the button no longer reads Stop.
    QVERIFY(!bar->isVisibleTo(&h.window()));
    QVERIFY(search->text() != QStringLiteral("Stop"));
}

// What is wrong with the file as a whole follows the count in the Records
// tab's status and goes to the log, as the command line says it.
void TestRecords::damageToTheFileIsSaidInTheStatusAndTheLog() {
    Harness h;
    IndexDatOptions looping;
    // Builds the sample with its hash table chain leading back to itself.
    looping.hashChainLoop = true;
    h.dir.write("index.dat", BuildIndexDat(Entries(), {}, looping));
    h.toolkit.answers = {MsgAnswer::Ok};
    QVERIFY(h.startUpShown(h.dir.file("index.dat")));
    h.window().lblRecords_Click();
    const std::string warning = "Warning: " + h.dir.file("index.dat") +
                                ": the hash table chain leads from offset 16384 to offset "
                                "16384, back to a table already read (a loop)";
    // The warning follows the count after "; " and is the same line the log holds.
    QCOMPARE(Child<QLabel>(h.window(), "lblRecordCount")->text(),
             QStringLiteral("5 of 5 records; ") + QString::fromStdString(warning));
    QVERIFY(Contains(h.logLines(), warning));
    QVERIFY(Contains(h.logLines(), "Records found: 5"));
}

void TestRecords::doubleClickOnAFileReadsItsRecords() {
    Harness h;
    h.dir.write("tree/index.dat", BuildIndexDat(Entries()));
    QVERIFY(h.searchShown(h.dir.file("tree")));
    auto* files = Child<ReportList>(h.window(), "lvwFiles");
    QCOMPARE(files->model()->rowCount(), 1);
    h.toolkit.answers = {MsgAnswer::Ok};  // the warning before a read
    // Mouse events need the window on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&h.window()));
    const QPoint at = files->visualRect(files->model()->index(0, 0)).center();
    // A click selects the row, then the double-click reads the file.
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(files->viewport(), Qt::LeftButton, {}, at);
    QVERIFY(h.waitIdle());
    QVERIFY(h.toolkit.prompts.size() >= 2);
    // The second-last message is the warning before the read, answered by the queued Ok.
    QCOMPARE(h.toolkit.prompts[h.toolkit.prompts.size() - 2].text,
             std::string("Warning: this process may take a few moments"));
    QCOMPARE(Child<QLabel>(h.window(), "lblRecords")->text(), QStringLiteral("Records (5)"));
    h.window().hide();
}

// The search lists a WebCache database beside index files, and reading it
// fills the Records tab with its rows and says its damage (the dirty sample).
void TestRecords::webCacheDatabaseIsFoundAndFillsTheRecordsTab() {
    const std::string dirty = WebCacheSample("dirty");
    if (dirty.empty()) QSKIP("the WebCache samples are missing");
    Harness h;
    h.dir.write("tree/History/index.dat", BuildIndexDat(Entries()));
    std::filesystem::create_directories(h.dir.file("tree/WebCache"));
    // The copy takes the name WebCacheV01.dat inside a WebCache folder beside the index file.
    std::filesystem::copy_file(dirty, h.dir.file("tree/WebCache/WebCacheV01.dat"));
    QVERIFY(h.searchShown(h.dir.file("tree")));
    // The search lists both the index file and the database.
    QCOMPARE(Child<ReportList>(h.window(), "lvwFiles")->model()->rowCount(), 2);

    const std::string path = h.dir.file("tree/WebCache/WebCacheV01.dat");
    h.window().ExtractContents(path, ExtractFrom::FilesList);
    QVERIFY(h.waitIdle());
    h.window().lblRecords_Click();
    // The label groups the count's digits as 7,586, while the log line has 7586.
    QCOMPARE(Child<QLabel>(h.window(), "lblRecords")->text(), QStringLiteral("Records (7,586)"));
    const std::string state = "Warning: " + path +
                              ": database state: dirty shutdown (read as it lies, without "
                              "replaying its logs)";
    QVERIFY(Child<QLabel>(h.window(), "lblRecordCount")
                ->text()
                .startsWith(QStringLiteral("7,586 of 7,586 records; ") +
                            QString::fromStdString(state)));
    QVERIFY(Contains(h.logLines(), state));
    QVERIFY(Contains(h.logLines(), "Records found: 7586"));
    RecordsModel& model = h.window().records().panel().model();
    auto cell = [&](int row, RecordColumn column) {
        return model.index(row, static_cast<int>(column)).data().toString();
    };
    // The first row's URL, no offset, and its cache file.
    QCOMPARE(cell(0, RecordColumn::Url), QStringLiteral("http://google.com/"));
    QCOMPARE(cell(0, RecordColumn::Offset), QString());  // a row has no offset
    QCOMPARE(cell(0, RecordColumn::CacheFile), QStringLiteral("E7LW1M9F.htm"));
    h.window().hide();
}

QTEST_MAIN(TestRecords)
#include "tst_records.moc"
