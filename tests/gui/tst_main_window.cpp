// The main window driven as a user would, with fake prompts and shell:
// start-up, load and close, extraction, the search, the context menu states
// and the commands on entries.
#include <unistd.h>

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QStatusBar>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/actions/url_command.h"
#include "core/extract/contents_rows.h"
#include "core/ui/texts.h"
#include "gui/contents/contents_model.h"
#include "gui/files/files_model.h"
#include "gui/ui_text.h"
#include "support/fakes.h"

using namespace tessaly;
using namespace tessaly::test;

namespace {

// Exact whole-line match by linear search; the log tests use it where a line's presence matters
// but its position does not.
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string Entry(std::string text) {
    text.resize(150, '\0');
    return text;
}

// A small file with three entries: a URL, a history record (two rows) and a
// host record.
std::string SampleBytes() {
    // The three entries give four rows in the contents list (1 + 2 + 1), the count that the
    // extraction tests below expect.
    return EntriesFile(
        {"http://a.example/one", "Visited: bob@http://b.example/two", "zz@:Host: c.example"});
}

}  // namespace

// QTest runs each private slot as a test, and a slot ending in _data feeds rows to the slot of the
// same name without that suffix. Every test builds its own Harness, so no state passes from one
// test to the next.
class TestMainWindow : public QObject {
    Q_OBJECT

  private slots:
    void startUpWithoutPathLogsOnlyTheStart();
    void filesListSortsByAnyColumnWithWalkOrderFirst();
    void startUpWithMissingPathNamesTheFile_data();
    void startUpWithAFolderSearchesIt();
    void startUpWithMissingPathNamesTheFile();
    void startUpCancelDoesNotExtract();
    void startUpReadsOnceTheWindowShows();
    void extractionThatFindsNothing();
    void extractionThatFailsRestoresTheWindow();
    void firstRunLoadsDefaultsAndCloseWritesSixKeys();
    void loadRestoresStoredValues();
    void loadFallsBackOnGarbageAndOffScreenPositions();
    void searchListsFilesAndLogsEachOne();
    void searchWithShortFieldTakesStoredRoot();
    void stopEndsTheWalkAndKeepsRows();
    void secondSearchEmptiesTheList();
    void backReturnsToAWorkingFilesList();
    void filesListPopupStates();
    void contentsListPopupStates();
    void popupOnlyForRightButtonOnRows();
    void viewFileContentsCancelLeavesControlsEnabled();
    void tabsSwapListsOnly();
    void contentsTabWithNothingToShow();
    void browsePicksFolder();
    void copyAndLaunchUseTheSelectedRow();
    void serviceCommandsOpenTheirAddresses();
    void propertiesForTheSelectedFile();
    void commandsActOnTheRowShownBehindASortOrFilter_data();
    void commandsActOnTheRowShownBehindASortOrFilter();
    void saveWritesTheShowingList();
    void saveFailureKeepsOldFile();
    void saveRefusesTheFileBeingRead();
    void closeDuringWalkStopsIt();
    void closeDuringExtractionStopsIt();
    void statusLineFollowsTheWalkAndTheScan();
    void highBytesReadAlikeInListClipboardLaunchAndSave();
    void entriesWithoutAWebHostAreNeitherLaunchedNorLookedUp();
    void searchRootThatIsNotTextStaysBytes_data();
    void searchRootThatIsNotTextStaysBytes();
};

// With an empty argument startUp asks nothing and leaves the window on view 1, the files list;
// view 2 is the contents list in the tests below.
void TestMainWindow::startUpWithoutPathLogsOnlyTheStart() {
    Harness h;
    h.window().startUp("");
    QVERIFY(h.toolkit.prompts.empty());
    const auto lines = h.logLines();
    QVERIFY(!lines.empty());
    QCOMPARE(QString::fromStdString(lines[0]), QStringLiteral("Initializing Tessaly v.1.0.8"));
    // Only the prefix is compared, because the path after it comes from whatever the harness
    // settings hold.
    QCOMPARE(QString::fromStdString(lines[1]).left(13), QStringLiteral("Search path: "));
    QCOMPARE(h.window().currentView(), 1);
    QCOMPARE(h.window().windowTitle(), QStringLiteral("Tessaly"));
}

// Each row gives the raw argument and the path the message must show. Quotes are dropped wherever
// they stand, so in"dex.dat reads index.dat, and spaces are kept. A row made only of quotes still
// gets a prompt, with an empty name.
void TestMainWindow::startUpWithMissingPathNamesTheFile_data() {
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("shownName");
    // The message names the whole path, not only the file's name.
    QTest::newRow("quoted with spaces") << "\"/no/such dir/my file.dat\""
                                        << "/no/such dir/my file.dat";
    QTest::newRow("quote in the middle") << "/no/such/in\"dex.dat"
                                         << "/no/such/index.dat";
    QTest::newRow("two words") << "/no/a.dat /no/b.dat"
                               << "/no/a.dat /no/b.dat";
    QTest::newRow("only quotes") << "\" \"\""
                                 << "";
}

void TestMainWindow::startUpWithMissingPathNamesTheFile() {
    QFETCH(QString, argument);
    QFETCH(QString, shownName);
    Harness h;
    h.window().startUp(argument.toStdString());
    // Exactly one prompt: the missing file is reported once, and no extraction warning follows it.
    QCOMPARE(h.toolkit.prompts.size(), std::size_t{1});
    const Prompt& p = h.toolkit.prompts[0];
    // The message uses CRLF pairs for its line breaks, and the comparison is byte for byte.
    QCOMPARE(QString::fromStdString(p.text),
             "Tessaly could not locate [ " + shownName +
                 " ]\r\n\r\nPlease verify the file exists and try again.");
    QVERIFY(p.icon == MsgIcon::Exclamation);
    // unexpected collects any toolkit call the fake did not plan for, so an empty list means the
    // failure path asked for nothing more.
    QVERIFY(h.toolkit.unexpected.empty());
    QCOMPARE(h.window().contents().model().rowCount(), 0);
}

// A folder argument is not extracted; it becomes the search root, with a trailing slash added in
// the field, and is walked at once.
void TestMainWindow::startUpWithAFolderSearchesIt() {
    Harness h;
    h.dir.write("case/a/index.dat", SampleBytes());
    const std::string folder = h.dir.file("case");
    h.window().startUp(folder);
    QVERIFY(h.waitIdle());
    QVERIFY(h.toolkit.prompts.empty());
    QCOMPARE(Child<QLineEdit>(h.window(), "txtSearchIn")->text(),
             QString::fromStdString(folder + "/"));
    QCOMPARE(h.window().files().model().rowCount(), 1);
    // One file gives the singular "file" in the status line.
    QCOMPARE(h.window().statusText(), QStringLiteral("1 file found"));
}

// Cancel on the "may take a moment" warning must leave nothing pending that a later show could
// start.
void TestMainWindow::startUpCancelDoesNotExtract() {
    Harness h;
    h.dir.write("index.dat", SampleBytes());
    h.toolkit.answers = {MsgAnswer::Cancel};
    h.window().startUp(h.dir.file("index.dat"));
    QCOMPARE(h.toolkit.prompts.size(), std::size_t{1});
    QCOMPARE(h.toolkit.prompts[0].text, std::string(texts::kWarnMayTakeAMoment));
    QVERIFY(h.toolkit.prompts[0].buttons == MsgButtons::OkCancel);
    // Showing the window is what starts a deferred read (see the next test), so show and waitIdle
    // here prove that the cancel dropped it rather than only postponing it.
    h.window().show();
    QVERIFY(h.waitIdle());
    QCOMPARE(h.window().contents().model().rowCount(), 0);
    QVERIFY(h.window().contentsFile().empty());
}

// The quoted argument holds a space, so the quotes have to be stripped before the file is found.
void TestMainWindow::startUpReadsOnceTheWindowShows() {
    Harness h;
    h.dir.write("my index.dat", SampleBytes());
    h.toolkit.answers = {MsgAnswer::Ok};
    h.window().startUp(std::string("\"").append(h.dir.file("my index.dat")).append("\""));
    // startUp asks and returns; nothing is read before the window shows.
    QCOMPARE(h.toolkit.prompts.size(), std::size_t{1});
    QCOMPARE(h.toolkit.prompts[0].text, std::string(texts::kWarnMayTakeAMoment));
    // busy is already true after the OK answer, even though no byte has been read yet.
    QVERIFY(h.window().busy());
    // Draining the event queue without showing the window starts nothing: the view stays 1 and no
    // file is recorded. The read therefore waits for the show, not for the event loop.
    QCoreApplication::processEvents();
    QCOMPARE(h.window().currentView(), 1);
    QVERIFY(h.window().contentsFile().empty());
    h.window().show();
    QVERIFY(h.waitIdle());
    // After the scan the count prompt is the last one, with an Information icon, and the window
    // has switched to view 2.
    QCOMPARE(h.window().contents().model().rowCount(), 4);
    QCOMPARE(h.toolkit.prompts.back().text, std::string("4 items found"));
    QVERIFY(h.toolkit.prompts.back().icon == MsgIcon::Information);
    QCOMPARE(h.window().currentView(), 2);
    // In the contents view the search label turns into "<< Back" and stays usable. The files list
    // is hidden and disabled, the contents list shows without a header, and the search field and
    // browse label are disabled.
    QCOMPARE(Child<QLabel>(h.window(), "lblSearch")->text(), QStringLiteral("<< Back"));
    QVERIFY(Child<QLabel>(h.window(), "lblSearch")->isEnabled());
    QVERIFY(!Child<ReportList>(h.window(), "lvwFiles")->isEnabled());
    QVERIFY(Child<ReportList>(h.window(), "lvwFiles")->isHidden());
    QVERIFY(!Child<ReportList>(h.window(), "lvwContents")->isHidden());
    QVERIFY(Child<ReportList>(h.window(), "lvwContents")->header()->isHidden());
    QVERIFY(!Child<QLineEdit>(h.window(), "txtSearchIn")->isEnabled());
    QVERIFY(!Child<QLabel>(h.window(), "lblBrowse")->isEnabled());
    // Row 1 is the first of the history record's two rows, so rows keep the order of the entries
    // in the file.
    QCOMPARE(h.window()
                 .contents()
                 .model()
                 .data(h.window().contents().model().index(1, 0), Qt::DisplayRole)
                 .toString(),
             QStringLiteral("Visited: bob@http://b.example/two"));
    // Each row holds the full 150-byte entry, not only its text, which is why the plain save below
    // writes 152 bytes per row.
    QCOMPARE(h.window().contents().model().rows().row(0).size(), std::size_t{150});

    const auto lines = h.logLines();
    QCOMPARE(QString::fromStdString(lines[0]), QStringLiteral("Initializing Tessaly v.1.0.8"));
    QVERIFY(Contains(lines, "Extracting contents from: " + h.dir.file("my index.dat") +
                                " .... please wait (this may take a few minutes)"));
    QVERIFY(Contains(lines, "Contents found: 4"));
    // The elapsed time varies, so only the fixed prefix and suffix of the timing line are checked.
    const auto timing = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("Scan completed in: ", 0) == 0;
    });
    QVERIFY(timing != lines.end());
    // The size test comes first because substr from size() - 9 would throw out_of_range on a
    // shorter string; the suffix has two spaces before "seconds".
    QVERIFY(timing->size() > 9 && timing->substr(timing->size() - 9) == "  seconds");
}

// 1000 'x' bytes hold no entry: the scan reports none, logs a count of 0, and the window goes back
// to a working files view.
void TestMainWindow::extractionThatFindsNothing() {
    Harness h;
    h.dir.write("index.dat", std::string(1000, 'x'));
    h.toolkit.answers = {MsgAnswer::Ok};
    QVERIFY(h.startUpShown(h.dir.file("index.dat")));
    QCOMPARE(h.toolkit.prompts.back().text, std::string("No contents found"));
    QCOMPARE(h.window().currentView(), 1);
    QVERIFY(Child<ReportList>(h.window(), "lvwFiles")->isEnabled());
    QVERIFY(Child<ReportList>(h.window(), "lvwContents")->isHidden());
    QVERIFY(Child<QLineEdit>(h.window(), "txtSearchIn")->isEnabled());
    QCOMPARE(Child<QLabel>(h.window(), "lblSearch")->text(), QStringLiteral("Search"));
    QVERIFY(Contains(h.logLines(), "Contents found: 0"));
}

void TestMainWindow::extractionThatFailsRestoresTheWindow() {
    Harness h;
    // A pattern exists when a file matches it; the scan then finds no file of
    // that very name.
    h.dir.write("sub/a.txt", "x");
    h.toolkit.answers = {MsgAnswer::Ok};
    QVERIFY(h.startUpShown(h.dir.file("sub/*.txt")));
    // A failed extraction is reported with no icon, the text starts with "Error: ", and the same
    // text is written to the log.
    const Prompt& report = h.toolkit.prompts.back();
    QVERIFY(report.icon == MsgIcon::None);
    QVERIFY(report.text.rfind("Error: ", 0) == 0);
    QVERIFY(Contains(h.logLines(), report.text));
    QCOMPARE(h.window().currentView(), 1);
    QVERIFY(Child<ReportList>(h.window(), "lvwFiles")->isEnabled());
    QVERIFY(Child<QLineEdit>(h.window(), "txtSearchIn")->isEnabled());
    QVERIFY(Child<QLabel>(h.window(), "lblBrowse")->isEnabled());
    QVERIFY(Child<QLabel>(h.window(), "lblSearch")->isEnabled());
    QVERIFY(Child<ReportList>(h.window(), "lvwContents")->isHidden());
    // The status line is left empty after the failure.
    QVERIFY(h.window().statusText().isEmpty());
}

// With no settings file the root defaults to "/" and column 1 is 67 pixels wide: its default of
// 1000 twips divided by 15 is 66.7, which rounds to 67.
void TestMainWindow::firstRunLoadsDefaultsAndCloseWritesSixKeys() {
    Harness h;
    h.window().startUp("");
    QCOMPARE(Child<QLineEdit>(h.window(), "txtSearchIn")->text(), QStringLiteral("/"));
    auto* files = Child<ReportList>(h.window(), "lvwFiles");
    QCOMPARE(files->header()->sectionSize(1), 67);  // 1000 twips
    h.window().close();
    const std::string ini = h.settingsText();
    // Six keys across three sections. T, L and f1 are checked only by name, because their values
    // depend on where the window ends up, while Path, Ver and f2 have known first-run values.
    for (const char* key : {"[Search]", "Path=/", "[Main]", "Ver=1.0.8", "[Position]",
                            "T=", "L=", "f1=", "f2=1000"}) {
        QVERIFY2(ini.find(key) != std::string::npos, key);
    }
    // Sections are written in a fixed order: Search, then Main, then Position.
    QVERIFY(ini.find("[Search]") < ini.find("[Main]"));
    QVERIFY(ini.find("[Main]") < ini.find("[Position]"));
    const auto lines = h.logLines();
    // std::search finds these five lines as one unbroken run, so the close logs them in this order
    // and with nothing between them.
    const std::vector<std::string> closing{"Preparing to close Tessaly", "Saving Tessaly settings",
                                           "Saving Search path", "Search path: / saved",
                                           "Settings saved, preparing to close"};
    QVERIFY(std::search(lines.begin(), lines.end(), closing.begin(), closing.end()) != lines.end());
}

// Stored twips are turned into pixels at 15 twips each: T=1500 gives y 100, L=2250 gives x 150,
// f1=3000 gives 200 and f2=1500 gives 100. The log shows the raw twip values.
void TestMainWindow::loadRestoresStoredValues() {
    Harness h;
    h.dir.write(
        "Tessaly.ini",
        "[Search]\r\nPath=/srv/images\r\n[Position]\r\nT=1500\r\nL=2250\r\nf1=3000\r\nf2=1500\r\n");
    h.window().startUp("");
    QCOMPARE(Child<QLineEdit>(h.window(), "txtSearchIn")->text(), QStringLiteral("/srv/images"));
    QCOMPARE(h.window().pos(), QPoint(150, 100));
    auto* files = Child<ReportList>(h.window(), "lvwFiles");
    QCOMPARE(files->header()->sectionSize(0), 200);
    QCOMPARE(files->header()->sectionSize(1), 100);
    const auto lines = h.logLines();
    QVERIFY(Contains(lines, "Search path: /srv/images"));
    QVERIFY(Contains(lines, "Position Top: 1500"));
    QVERIFY(Contains(lines, "Position Left: 2250"));
}

// An empty Path goes back to "/" and is logged. f2 "wide" falls back to its 67-pixel default, and
// L "abc" and a far negative T cannot place the window.
void TestMainWindow::loadFallsBackOnGarbageAndOffScreenPositions() {
    Harness h;
    h.dir.write("Tessaly.ini",
                "[Search]\r\nPath=\r\n[Position]\r\nT=-480000\r\nL=abc\r\nf2=wide\r\n");
    h.window().startUp("");
    QCOMPARE(Child<QLineEdit>(h.window(), "txtSearchIn")->text(), QStringLiteral("/"));
    QVERIFY(Contains(h.logLines(), "Invalid search path, resetting to default"));
    QCOMPARE(Child<ReportList>(h.window(), "lvwFiles")->header()->sectionSize(1), 67);
    // Off every screen: centred instead.
    QVERIFY(h.window().pos().y() >= 0);
    QVERIFY(h.window().pos().x() >= 0);
}

// Folder a/ holds two names that differ only in letter case, and only a/index.dat is listed from
// it; b/c/Index.dat shows that a third spelling is still found deeper in the tree.
void TestMainWindow::searchListsFilesAndLogsEachOne() {
    Harness h;
    h.dir.write("tree/a/index.dat", std::string(32768, '\0'));
    h.dir.write("tree/a/INDEX.DAT", "x");
    h.dir.write("tree/b/c/Index.dat", std::string(1536, '\0'));
    h.window().startUp("");
    h.window().show();
    Child<QLineEdit>(h.window(), "txtSearchIn")
        ->setText(QString::fromStdString(h.dir.file("tree")));
    // The checks run before waitIdle, while the walk is going: the label reads "Stop" and the
    // field is locked.
    h.window().lblSearch_Click();
    QCOMPARE(Child<QLabel>(h.window(), "lblSearch")->text(), QStringLiteral("Stop"));
    QVERIFY(!Child<QLineEdit>(h.window(), "txtSearchIn")->isEnabled());
    QVERIFY(h.waitIdle());
    auto& files = h.window().files().model();
    QCOMPARE(files.rowCount(), 2);
    // Subfolders come in the order the file system lists them.
    const int a = files.row(0).location == h.dir.file("tree/a/index.dat") ? 0 : 1;
    QCOMPARE(files.row(a).location, h.dir.file("tree/a/index.dat"));
    // Sizes are KB to two decimals: 32768 / 1024 = 32.00, and 1536 / 1024 = 1.50 below.
    QCOMPARE(files.row(a).sizeText, std::string("32.00"));
    QCOMPARE(files.row(1 - a).location, h.dir.file("tree/b/c/Index.dat"));
    QCOMPARE(files.row(1 - a).sizeText, std::string("1.50"));
    QCOMPARE(Child<QLabel>(h.window(), "lblSearch")->text(), QStringLiteral("Search"));
    QVERIFY(Child<QLineEdit>(h.window(), "txtSearchIn")->isEnabled());
    QVERIFY(Child<ReportList>(h.window(), "lvwFiles")->isEnabled());
    QCOMPARE(h.window().statusText(), QStringLiteral("2 files found"));

    const auto lines = h.logLines();
    const std::string found = h.dir.file("tree/a/index.dat");
    QVERIFY(Contains(lines, "Starting scan"));
    // Log lines must match exactly, including no space between the path and the size in
    // parentheses.
    QVERIFY(Contains(lines, "File found: " + found + "(32.00 KB)"));
    QVERIFY(Contains(lines, "Converting [ " + found + " ] to DOS compatable path"));
    QVERIFY(Contains(lines, "DOS Path: " + found + "(32.00 KB)"));
    QVERIFY(Contains(lines, "Checking items found ..."));
    QVERIFY(Contains(lines, "2 items found, enabling View File Contents option"));
    // "Scan finished" comes after every line written for the walk.
    QCOMPARE(lines.back(), std::string("Scan finished"));
}

// Search with a field as short as "C:" walks the root stored in the settings instead, and writes
// that root back into the field.
void TestMainWindow::searchWithShortFieldTakesStoredRoot() {
    Harness h;
    h.dir.write("stored/index.dat", "x");
    h.dir.write("Tessaly.ini", "[Search]\r\nPath=" + h.dir.file("stored") + "\r\n");
    h.window().startUp("");
    Child<QLineEdit>(h.window(), "txtSearchIn")->setText("C:");
    h.window().lblSearch_Click();
    QVERIFY(h.waitIdle());
    QCOMPARE(Child<QLineEdit>(h.window(), "txtSearchIn")->text(),
             QString::fromStdString(h.dir.file("stored")));
    QCOMPARE(h.window().files().model().rowCount(), 1);
}

void TestMainWindow::stopEndsTheWalkAndKeepsRows() {
    Harness h;
    // 300 folders, each three levels deep, make a walk long enough that the second click lands
    // while it is still running.
    for (int i = 0; i < 300; ++i) h.dir.write("big/d" + std::to_string(i) + "/e/f/index.dat", "x");
    h.window().startUp("");
    Child<QLineEdit>(h.window(), "txtSearchIn")->setText(QString::fromStdString(h.dir.file("big")));
    h.window().lblSearch_Click();
    h.window().lblSearch_Click();  // reads "Stop" now
    QVERIFY(h.waitIdle());
    // Fewer than 300 rows only proves that the walk ended early; whatever rows it had found stay
    // in the list.
    QVERIFY(h.window().files().model().rowCount() < 300);
    QCOMPARE(Child<QLabel>(h.window(), "lblSearch")->text(), QStringLiteral("Search"));
    QVERIFY(Child<QLineEdit>(h.window(), "txtSearchIn")->isEnabled());
    const auto lines = h.logLines();
    QCOMPARE(lines.back(), std::string("Scan finished"));
    // A stopped search is not said to be complete, in the log or the status.
    QVERIFY(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("Search stopped in: ", 0) == 0;
    }));
    QVERIFY(std::none_of(lines.begin(), lines.end(),
                         [](const std::string& l) { return l.rfind("Search Completed", 0) == 0; }));
    QVERIFY(h.window().statusText().startsWith("Search stopped: "));
    // A new search runs to the end: the stop does not linger.
    h.window().lblSearch_Click();
    QVERIFY(h.waitIdle());
    QCOMPARE(h.window().files().model().rowCount(), 300);
    QCOMPARE(h.window().statusText(), QStringLiteral("300 files found"));
}

// Two walks of a one-file tree leave one row, not two: each search clears the list before it
// walks.
void TestMainWindow::secondSearchEmptiesTheList() {
    Harness h;
    h.dir.write("t/index.dat", "x");
    h.window().startUp("");
    Child<QLineEdit>(h.window(), "txtSearchIn")->setText(QString::fromStdString(h.dir.file("t")));
    h.window().lblSearch_Click();
    QVERIFY(h.waitIdle());
    h.window().lblSearch_Click();
    QVERIFY(h.waitIdle());
    QCOMPARE(h.window().files().model().rowCount(), 1);
}

// Back from the contents view empties that list and gives the files view back with every control
// enabled.
void TestMainWindow::backReturnsToAWorkingFilesList() {
    Harness h;
    h.dir.write("index.dat", SampleBytes());
    h.toolkit.answers = {MsgAnswer::Ok};
    QVERIFY(h.startUpShown(h.dir.file("index.dat")));
    QCOMPARE(h.window().currentView(), 2);
    h.window().lblSearch_Click();
    QCOMPARE(h.window().currentView(), 1);
    QCOMPARE(h.window().contents().model().rowCount(), 0);
    QVERIFY(Child<ReportList>(h.window(), "lvwFiles")->isEnabled());
    QVERIFY(!Child<ReportList>(h.window(), "lvwFiles")->isHidden());
    QVERIFY(Child<ReportList>(h.window(), "lvwContents")->isHidden());
    QVERIFY(Child<QLineEdit>(h.window(), "txtSearchIn")->isEnabled());
    QVERIFY(Child<QLabel>(h.window(), "lblBrowse")->isEnabled());
    QCOMPARE(Child<QLabel>(h.window(), "lblSearch")->text(), QStringLiteral("Search"));
}

namespace {

// Types the folder, starts the walk and waits for it. The result of waitIdle is ignored here, so
// callers check the row count themselves.
void SearchInto(Harness& h, const std::string& folder) {
    Child<QLineEdit>(h.window(), "txtSearchIn")
        ->setText(QString::fromStdString(h.dir.file(folder)));
    h.window().lblSearch_Click();
    h.waitIdle();
}

}  // namespace

// Sizes are 12, 1, 6 and 6 bytes, so an ascending size sort gives A, then c and d in walk order,
// then b. The rows stay in the model, with no proxy in between.
void TestMainWindow::filesListSortsByAnyColumnWithWalkOrderFirst() {
    Harness h;
    h.dir.write("t/b/index.dat", "bbbbbbbbbbbb");
    h.dir.write("t/A/index.dat", "a");
    h.dir.write("t/c/index.dat", "cccccc");
    h.dir.write("t/d/index.dat", "dddddd");
    h.window().startUp("");
    h.window().show();
    SearchInto(h, "t");
    auto* files = Child<ReportList>(h.window(), "lvwFiles");
    FilesModel& model = h.window().files().model();
    QCOMPARE(model.rowCount(), 4);
    const auto shown = [&] {
        std::vector<std::string> out;
        for (int row = 0; row < model.rowCount(); ++row) out.push_back(model.row(row).location);
        return out;
    };
    // Walk order first, as found.
    std::vector<std::string> walk;
    for (const IndexFileRow& r : model.rows()) walk.push_back(r.location);
    QCOMPARE(shown(), walk);
    // No sort indicator shows until a header is clicked: the list starts in walk order.
    QVERIFY(!files->header()->isSortIndicatorShown());
    // By size, a click on its header; the equal sizes keep walk order.
    files->selectRow(0);
    const std::string selected = model.row(0).location;
    // A left click 5 pixels inside section 1 of the header sorts by size.
    QTest::mouseClick(files->header()->viewport(), Qt::LeftButton, {},
                      QPoint(files->header()->sectionViewportPosition(1) + 5, 5));
    QVERIFY(files->header()->isSortIndicatorShown());
    const std::string c = h.dir.file("t/c/index.dat"), d = h.dir.file("t/d/index.dat");
    // c and d are the same size, so their expected order is their order in the walk, which the
    // file system decides.
    const bool cFirst =
        std::find(walk.begin(), walk.end(), c) < std::find(walk.begin(), walk.end(), d);
    std::vector<std::string> bySize = {h.dir.file("t/A/index.dat"), cFirst ? c : d, cFirst ? d : c,
                                       h.dir.file("t/b/index.dat")};
    QCOMPARE(shown(), bySize);
    // The selection follows its file.
    QCOMPARE(model.row(files->selectionModel()->selectedRows().front().row()).location, selected);
    // By location, letter case ignored, and back.
    model.sort(0, Qt::DescendingOrder);
    QCOMPARE(shown(), (std::vector<std::string>{d, c, h.dir.file("t/b/index.dat"),
                                                h.dir.file("t/A/index.dat")}));
    // sort with column -1 puts the rows back in walk order.
    model.sort(-1);
    QCOMPARE(shown(), walk);
}

// On a file row every web command and Open are disabled, while View, Properties, Save and Copy are
// enabled. The site look-up submenu is hidden, and Copy is worded for files.
void TestMainWindow::filesListPopupStates() {
    Harness h;
    h.dir.write("t/index.dat", "x");
    h.window().startUp("");
    h.window().show();
    SearchInto(h, "t");
    // PressOnList is called here with the button pressed, the buttons held and the row pressed.
    PressOnList(Child<ReportList>(h.window(), "lvwFiles"), Qt::RightButton, Qt::RightButton, 0);
    QCOMPARE(h.toolkit.popups.size(), std::size_t{1});
    const MenuSnapshot& m = h.toolkit.popups[0];
    for (const char* off :
         {"mnuWendel", "mnuURLCheckBrowserDefender", "mnuBlackthorn", "mnuURLCheckMDL",
          "mnuURLCheckSafeWeb", "mnuSAR", "mnuURLCheckTrusSrc", "mnuURLCheckWOT",
          "mnuURLCheckWebSniffer", "mnuURLCheckLinkScanner", "mnuOpen"}) {
        QVERIFY2(!m.at(off).enabled, off);
    }
    for (const char* on : {"mnuView", "mnuProperties", "mnuSaveResults", "mnuCopy"}) {
        QVERIFY2(m.at(on).enabled, on);
    }
    // A path is no site to check: the look-up services are not offered.
    QVERIFY(!m.at("mnuURLCheckSite").visible);
    QCOMPARE(m.at("mnuCopy").text, QStringLiteral("Copy selected item to clipboard"));
}

// On a contents row the choice is turned around: the file commands are off, every web command is
// on, the site submenu shows, and Copy is worded for URLs.
void TestMainWindow::contentsListPopupStates() {
    Harness h;
    h.dir.write("index.dat", SampleBytes());
    h.toolkit.answers = {MsgAnswer::Ok};
    QVERIFY(h.startUpShown(h.dir.file("index.dat")));
    PressOnList(Child<ReportList>(h.window(), "lvwContents"), Qt::RightButton, Qt::RightButton, 0);
    QCOMPARE(h.toolkit.popups.size(), std::size_t{1});
    const MenuSnapshot& m = h.toolkit.popups[0];
    QVERIFY(!m.at("mnuView").enabled);
    QVERIFY(!m.at("mnuProperties").enabled);
    for (const char* on : {"mnuWendel", "mnuURLCheckBrowserDefender", "mnuBlackthorn",
                           "mnuURLCheckMDL", "mnuURLCheckSafeWeb", "mnuSAR", "mnuURLCheckTrusSrc",
                           "mnuURLCheckWOT", "mnuURLCheckWebSniffer", "mnuURLCheckLinkScanner",
                           "mnuOpen", "mnuCopy", "mnuSaveResults", "mnuURLCheckSite"}) {
        QVERIFY2(m.at(on).enabled, on);
    }
    QVERIFY(m.at("mnuURLCheckSite").visible);
    QCOMPARE(m.at("mnuCopy").text, QStringLiteral("&Copy selected URL"));
}

// A popup needs the right button alone, on an existing row, in an enabled list. An empty list, the
// left or middle button, right with left also held, and a disabled list all give none.
void TestMainWindow::popupOnlyForRightButtonOnRows() {
    Harness h;
    h.window().startUp("");
    h.window().show();
    auto* files = Child<ReportList>(h.window(), "lvwFiles");
    PressOnList(files, Qt::RightButton, Qt::RightButton, 0);  // empty list
    h.dir.write("t/index.dat", "x");
    SearchInto(h, "t");
    PressOnList(files, Qt::LeftButton, Qt::LeftButton, 0);
    PressOnList(files, Qt::MiddleButton, Qt::MiddleButton, 0);
    PressOnList(files, Qt::RightButton, Qt::RightButton | Qt::LeftButton, 0);
    QVERIFY(h.toolkit.popups.empty());
    files->setEnabled(false);
    PressOnList(files, Qt::RightButton, Qt::RightButton, 0);
    QVERIFY(h.toolkit.popups.empty());
}

// choose names the menu item that the fake toolkit picks from the next popup. Here View is picked,
// and Cancel is answered to the warning that follows.
void TestMainWindow::viewFileContentsCancelLeavesControlsEnabled() {
    Harness h;
    h.dir.write("t/index.dat", SampleBytes());
    h.window().startUp("");
    h.window().show();
    SearchInto(h, "t");
    h.toolkit.answers = {MsgAnswer::Cancel};
    h.toolkit.choose = "mnuView";
    PressOnList(Child<ReportList>(h.window(), "lvwFiles"), Qt::RightButton, Qt::RightButton, 0);
    // The warning runs before any control is locked, so a cancel leaves them all enabled and
    // nothing is read.
    QVERIFY(Child<QLineEdit>(h.window(), "txtSearchIn")->isEnabled());
    QVERIFY(Child<QLabel>(h.window(), "lblSearch")->isEnabled());
    QVERIFY(Child<QLabel>(h.window(), "lblBrowse")->isEnabled());
    QCOMPARE(h.window().contents().model().rowCount(), 0);

    // OK extracts the selected file.
    h.toolkit.answers = {MsgAnswer::Ok};
    h.toolkit.choose = "mnuView";
    PressOnList(Child<ReportList>(h.window(), "lvwFiles"), Qt::RightButton, Qt::RightButton, 0);
    // OK on the same path extracts the selected file, records it as the contents file and switches
    // to view 2.
    QVERIFY(h.waitIdle());
    QCOMPARE(h.window().contents().model().rowCount(), 4);
    QCOMPARE(h.window().contentsFile(), h.dir.file("t/index.dat"));
    QCOMPARE(h.window().currentView(), 2);
}

// The Files and Contents labels only swap which list shows and set the title: the files list comes
// back still disabled, the view stays 2, and the label still says "<< Back".
void TestMainWindow::tabsSwapListsOnly() {
    Harness h;
    h.dir.write("index.dat", SampleBytes());
    h.toolkit.answers = {MsgAnswer::Ok};
    QVERIFY(h.startUpShown(h.dir.file("index.dat")));
    h.window().lblFiles_Click();
    QVERIFY(!Child<ReportList>(h.window(), "lvwFiles")->isHidden());
    QVERIFY(!Child<ReportList>(h.window(), "lvwFiles")->isEnabled());
    QVERIFY(Child<ReportList>(h.window(), "lvwContents")->isHidden());
    QCOMPARE(h.window().windowTitle(), QStringLiteral("Tessaly [ Files ]"));
    QCOMPARE(h.window().currentView(), 2);
    QCOMPARE(Child<QLabel>(h.window(), "lblSearch")->text(), QStringLiteral("<< Back"));
    h.window().lblContent_Click();
    QVERIFY(Child<ReportList>(h.window(), "lvwFiles")->isHidden());
    QVERIFY(!Child<ReportList>(h.window(), "lvwContents")->isHidden());
    QCOMPARE(h.window().windowTitle(), QStringLiteral("Tessaly [ Contents ]"));
    // Back puts the files list in front, and the title says so.
    h.window().lblSearch_Click();
    QCOMPARE(h.window().windowTitle(), QStringLiteral("Tessaly [ Files ]"));
}

// The Contents tab with nothing extracted only prompts, and leaves the title and the hidden list
// as they were.
void TestMainWindow::contentsTabWithNothingToShow() {
    Harness h;
    h.window().startUp("");
    h.window().lblContent_Click();
    QCOMPARE(h.toolkit.prompts.size(), std::size_t{1});
    QCOMPARE(h.toolkit.prompts[0].text, std::string("There's nothing to show you ..."));
    QCOMPARE(h.window().windowTitle(), QStringLiteral("Tessaly"));
    QVERIFY(Child<ReportList>(h.window(), "lvwContents")->isHidden());
}

// folders is the queue of folder picker results. "/srv/images" gains a trailing slash, "/" keeps
// its single slash, and "" is a cancel that leaves the field alone.
void TestMainWindow::browsePicksFolder() {
    Harness h;
    h.window().startUp("");
    auto* field = Child<QLineEdit>(h.window(), "txtSearchIn");
    h.toolkit.folders = {"/srv/images", "/", ""};
    h.window().searchRow().lblBrowse_Click();
    QCOMPARE(field->text(), QStringLiteral("/srv/images/"));
    h.window().searchRow().lblBrowse_Click();
    QCOMPARE(field->text(), QStringLiteral("/"));
    h.window().searchRow().lblBrowse_Click();  // cancelled
    QCOMPARE(field->text(), QStringLiteral("/"));
    QCOMPARE(h.toolkit.folderTitles[0], std::string("Select folder"));
    QVERIFY(h.toolkit.unexpected.empty());
}

// Copy on a file row writes the path, a tab and the size; "0.70 KB" is the size of SampleBytes'
// output at 1024 bytes a KB.
void TestMainWindow::copyAndLaunchUseTheSelectedRow() {
    Harness h;
    h.dir.write("t/index.dat", SampleBytes());
    h.window().startUp("");
    h.window().show();
    SearchInto(h, "t");
    h.toolkit.choose = "mnuCopy";
    PressOnList(Child<ReportList>(h.window(), "lvwFiles"), Qt::RightButton, Qt::RightButton, 0);
    QCOMPARE(h.toolkit.clipboard.back(), h.dir.file("t/index.dat") + "\t0.70 KB");
    // Called directly, not through the popup, so it acts on whatever row the last press selected.
    h.window().listsMenu().mnuOpen_Click();  // files view: nothing, no question
    QVERIFY(h.toolkit.prompts.empty());

    h.toolkit.answers = {MsgAnswer::Ok};
    h.toolkit.choose = "mnuView";
    PressOnList(Child<ReportList>(h.window(), "lvwFiles"), Qt::RightButton, Qt::RightButton, 0);
    QVERIFY(h.waitIdle());
    h.toolkit.choose = "mnuCopy";
    // Copy on contents row 1 takes the whole row text, while Open below takes only the address
    // inside it.
    PressOnList(Child<ReportList>(h.window(), "lvwContents"), Qt::RightButton, Qt::RightButton, 1);
    QCOMPARE(h.toolkit.clipboard.back(), std::string("Visited: bob@http://b.example/two"));

    // No to the launch question opens nothing, and Yes opens the address once.
    h.toolkit.answers = {MsgAnswer::No};
    h.window().listsMenu().mnuOpen_Click();
    QVERIFY(h.shell.opened.empty());
    h.toolkit.answers = {MsgAnswer::Yes};
    h.window().listsMenu().mnuOpen_Click();
    QCOMPARE(h.shell.opened.size(), std::size_t{1});
    QCOMPARE(h.shell.opened[0], std::string("http://b.example/two"));
    // The question names the address it will open, on a line of its own.
    QCOMPARE(h.toolkit.prompts.back().text,
             std::string("Are you sure you want to launch this URL?\r\nhttp://b.example/two"));
    QVERIFY(h.toolkit.prompts.back().icon == MsgIcon::Question);
}

void TestMainWindow::serviceCommandsOpenTheirAddresses() {
    Harness h;
    h.dir.write("index.dat", SampleBytes());
    h.toolkit.answers = {MsgAnswer::Ok};
    QVERIFY(h.startUpShown(h.dir.file("index.dat")));
    // Row 3 holds the host record. The press only selects it, since no menu item is chosen, and
    // the command is then called directly.
    PressOnList(Child<ReportList>(h.window(), "lvwContents"), Qt::RightButton, Qt::RightButton, 3);
    h.window().contents().mnuUrlCommand_Click(UrlCommand::SafeWeb);
    QCOMPARE(h.shell.opened.size(), std::size_t{1});
    // The size check keeps substr from throwing on a short address; the address must end with the
    // record's host.
    QVERIFY(h.shell.opened[0].size() > 9 &&
            h.shell.opened[0].substr(h.shell.opened[0].size() - 9) == "c.example");
    // The Wendel viewer refuses what is not an http:// address and stores its
    // prefix on first use.
    h.window().contents().mnuUrlCommand_Click(UrlCommand::Wendel);
    QCOMPARE(h.toolkit.prompts.back().text, std::string("Invalid URL"));
    QVERIFY(h.settingsText().find("[Paths]") != std::string::npos);
}

// Properties on an empty list does nothing; after the walk it is given the selected file's path.
void TestMainWindow::propertiesForTheSelectedFile() {
    Harness h;
    h.dir.write("t/index.dat", "x");
    h.window().startUp("");
    h.window().show();
    h.window().listsMenu().mnuProperties_Click();  // empty list: nothing
    QVERIFY(h.shell.properties.empty());
    SearchInto(h, "t");
    h.toolkit.choose = "mnuProperties";
    PressOnList(Child<ReportList>(h.window(), "lvwFiles"), Qt::RightButton, Qt::RightButton, 0);
    QCOMPARE(h.shell.properties.size(), std::size_t{1});
    QCOMPARE(h.shell.properties[0], h.dir.file("t/index.dat"));
}

namespace {

// A sort order that puts the files list's second row on top.
constexpr int kSecondRowFirst = 2;

}  // namespace

// The same two files are walked for every row, so one fixed table can name results through $OTHER.
void TestMainWindow::commandsActOnTheRowShownBehindASortOrFilter_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("sort");  // -1 unsorted, a Qt::SortOrder or kSecondRowFirst
    // In the filter and the result, $OTHER is the files list's second row:
    // the walk's order is the file system's, so the test picks the row that
    // a command on the model's first row would miss.
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("done");
    // kSecondRowFirst is 2, which differs from -1 and from Qt::AscendingOrder (0) and
    // Qt::DescendingOrder (1), so the test can tell the three cases apart.
    QTest::newRow("copy, contents sorted down") << "lvwContents" << int(Qt::DescendingOrder) << ""
                                                << "mnuCopy"
                                                << "clipboard http://b.example/two";
    QTest::newRow("copy, contents filtered") << "lvwContents" << -1 << "Visited"
                                             << "mnuCopy"
                                             << "clipboard Visited: bob@http://b.example/two";
    QTest::newRow("look-up, contents sorted up")
        << "lvwContents" << int(Qt::AscendingOrder) << ""
        << "mnuURLCheckSafeWeb"
        << "open https://safeweb.norton.com/report/show?name=c.example";
    QTest::newRow("properties, files sorted") << "lvwFiles" << kSecondRowFirst << ""
                                              << "mnuProperties"
                                              << "properties $OTHER";
    QTest::newRow("copy, files filtered") << "lvwFiles" << -1 << "$OTHER"
                                          << "mnuCopy"
                                          << "clipboard $OTHER\t0.70 KB";
    QTest::newRow("view file contents, files sorted") << "lvwFiles" << kSecondRowFirst << ""
                                                      << "mnuView"
                                                      << "extracted $OTHER";
}

// A sort or a filter between a list and its rows: a command takes the row
// the user sees at the top, not the model's row of that number.
void TestMainWindow::commandsActOnTheRowShownBehindASortOrFilter() {
    QFETCH(QString, list);
    QFETCH(int, sort);
    QFETCH(QString, filter);
    QFETCH(QString, command);
    QFETCH(QString, done);
    Harness h;
    h.dir.write("t/a/index.dat", SampleBytes());
    h.dir.write("t/b/index.dat", SampleBytes());
    h.window().startUp("");
    h.window().show();
    SearchInto(h, "t");
    QCOMPARE(h.window().files().model().rowCount(), 2);
    // first and other are the model's rows 0 and 1 in walk order, before any proxy is put in.
    const QString first = QString::fromStdString(h.window().files().model().row(0).location);
    const QString other = QString::fromStdString(h.window().files().model().row(1).location);
    if (list == "lvwContents") {
        h.toolkit.answers = {MsgAnswer::Ok};
        // Extraction is started directly, as at start-up, so the contents list holds the four rows
        // of t/a before the proxy goes in.
        h.window().ExtractContents(h.dir.file("t/a/index.dat"), ExtractFrom::StartUp);
        QVERIFY(h.waitIdle());
        QCOMPARE(h.window().contents().model().rowCount(), 4);
    }

    // The list's object name comes from the table and is plain ASCII, so Latin-1 gives the exact
    // name Child looks for.
    auto* view = Child<ReportList>(h.window(), list.toLatin1().constData());
    // The proxy is owned by the view and sits between the view and its model. A press on view row
    // 0 then shows a row whose model number differs, and the window's commands must map it back.
    auto* proxy = new QSortFilterProxyModel(view);
    proxy->setSourceModel(view->model());
    view->setModel(proxy);
    if (sort == kSecondRowFirst) {
        // Ascending when other sorts before first, descending otherwise, so the second walk row is
        // always on top.
        proxy->sort(0, other < first ? Qt::AscendingOrder : Qt::DescendingOrder);
    } else if (sort >= 0) {
        proxy->sort(0, static_cast<Qt::SortOrder>(sort));
    }
    // QString::replace changes filter in place; an empty filter string leaves every row in view.
    proxy->setFilterFixedString(filter.replace("$OTHER", other));

    // View asks the extraction warning, so it needs an OK; the other commands ask nothing.
    if (command == "mnuView") h.toolkit.answers = {MsgAnswer::Ok};
    h.toolkit.choose = command;
    PressOnList(view, Qt::RightButton, Qt::RightButton, 0);
    QVERIFY(h.waitIdle());

    // Each check overwrites did, and View is checked last. The table expects exactly one effect
    // per command, and unexpected must stay empty.
    std::string did;
    if (!h.toolkit.clipboard.empty()) did = "clipboard " + h.toolkit.clipboard.back();
    if (!h.shell.opened.empty()) did = "open " + h.shell.opened.back();
    if (!h.shell.properties.empty()) did = "properties " + h.shell.properties.back();
    if (command == "mnuView") did = "extracted " + h.window().contentsFile();
    // done.replace edits done in place before the comparison, as filter.replace did above.
    QCOMPARE(QString::fromStdString(did), done.replace("$OTHER", other));
    QVERIFY(h.toolkit.unexpected.empty());
}

void TestMainWindow::saveWritesTheShowingList() {
    Harness h;
    h.dir.write("index.dat", SampleBytes());
    h.toolkit.answers = {MsgAnswer::Ok};
    QVERIFY(h.startUpShown(h.dir.file("index.dat")));
    // saveNames is the queue of save dialog results: a plain file, then HTML through an upper-case
    // extension, then "" as a cancel.
    h.toolkit.saveNames = {h.dir.file("out.txt"), h.dir.file("out.HTML"), ""};
    h.window().listsMenu().mnuSaveResults_Click();
    QCOMPARE(h.toolkit.saveCalls.back().title, std::string("Save File Contents"));
    // The first save dialog opens in the documents folder, not in the
    // evidence; the next where the user saved last, which the settings keep.
    QCOMPARE(h.toolkit.saveCalls.back().initialFolder, h.toolkit.documents);
    QCOMPARE(h.toolkit.prompts.back().text, "File saved as: " + h.dir.file("out.txt"));
    const std::string plain = h.dir.read("out.txt");
    // Four rows of 152 bytes: the 150 bytes of each entry plus two more per row.
    QCOMPARE(plain.size(), std::size_t{4 * 152});
    QCOMPARE(plain.substr(0, 20), std::string("http://a.example/one"));
    h.window().listsMenu().mnuSaveResults_Click();
    // The second dialog opens in the folder of the first save, which is also stored under
    // Paths/SaveFolder.
    QCOMPARE(h.toolkit.saveCalls.back().initialFolder, h.dir.path());
    QCOMPARE(h.settings.read("Paths", "SaveFolder", ""), h.dir.path());
    const std::string html = h.dir.read("out.HTML");
    // The ".HTML" name still produces the HTML page, so the extension is matched without regard to
    // case, and each URL becomes a link that opens in a new tab.
    QVERIFY(html.rfind("<html><head><meta charset=\"utf-8\"><title>Tessaly extraction results "
                       "for: ",
                       0) == 0);
    QVERIFY(
        html.find(
            "<a href=\"http://a.example/one\" target=\"_blank\">http://a.example/one</a><br>") !=
        std::string::npos);
    const auto promptsBefore = h.toolkit.prompts.size();
    // An empty name is a cancel: no prompt is added, as the count shows.
    h.window().listsMenu().mnuSaveResults_Click();  // cancelled: nothing written, nothing said
    QCOMPARE(h.toolkit.prompts.size(), promptsBefore);
}

// "blocker" is a file, so "blocker/out.txt" cannot be created. With no contents extracted, the
// dialog is titled "Save Results".
void TestMainWindow::saveFailureKeepsOldFile() {
    Harness h;
    h.window().startUp("");
    h.dir.write("blocker", "not a folder");
    h.toolkit.saveNames = {h.dir.file("blocker/out.txt")};
    h.window().listsMenu().mnuSaveResults_Click();
    QCOMPARE(h.toolkit.saveCalls.back().title, std::string("Save Results"));
    const Prompt& p = h.toolkit.prompts.back();
    QVERIFY(p.icon == MsgIcon::Exclamation);
    QVERIFY(p.text.find(h.dir.file("blocker/out.txt")) != std::string::npos);
    // The failed save leaves the file in the way byte for byte as it was.
    QCOMPARE(h.dir.read("blocker"), std::string("not a folder"));
}

// Saving over the extracted file, under any name and from either view, is
// refused with a message box, and the file stays as it was.
void TestMainWindow::saveRefusesTheFileBeingRead() {
    Harness h;
    h.dir.write("case/index.dat", SampleBytes());
    const std::string evidence = h.dir.file("case/index.dat");
    // The symlink gives a fourth name for the same file; this needs a POSIX file system.
    QVERIFY(::symlink(evidence.c_str(), h.dir.file("link.dat").c_str()) == 0);
    h.toolkit.answers = {MsgAnswer::Ok};
    QVERIFY(h.startUpShown(evidence));
    QCOMPARE(h.window().contents().model().rowCount(), 4);
    // Four spellings of one file: plain, through "./", through the link, and through "../". Each
    // is refused.
    h.toolkit.saveNames = {evidence, h.dir.file("case/./index.dat"), h.dir.file("link.dat"),
                           h.dir.file("case/../case/index.dat")};
    for (int i = 0; i < 4; ++i) {
        // The first two tries run from the contents view and the last two from the files view, so
        // both views check the target.
        if (i == 2) h.window().lblSearch_Click();  // "<< Back": the files view
        h.window().listsMenu().mnuSaveResults_Click();
        const Prompt& p = h.toolkit.prompts.back();
        QVERIFY(p.icon == MsgIcon::Exclamation);
        QVERIFY(p.text.find("It is the file being read (" + evidence + ")") != std::string::npos);
        QVERIFY(p.text.find("Nothing was changed.") != std::string::npos);
    }
    // After four refusals the evidence still holds exactly the bytes it was written with.
    QVERIFY(h.dir.read("case/index.dat") == SampleBytes());
}

void TestMainWindow::closeDuringWalkStopsIt() {
    Harness h;
    // 200 folders keep the walk running when close comes right after the click.
    for (int i = 0; i < 200; ++i) h.dir.write("big/d" + std::to_string(i) + "/e/index.dat", "x");
    h.window().startUp("");
    h.window().show();
    Child<QLineEdit>(h.window(), "txtSearchIn")->setText(QString::fromStdString(h.dir.file("big")));
    h.window().lblSearch_Click();
    h.window().close();
    // Close ends the walk before it returns: busy is already false with no wait, and the settings
    // are still saved.
    QVERIFY(!h.window().busy());
    QVERIFY(Contains(h.logLines(), "Settings saved, preparing to close"));
}

void TestMainWindow::closeDuringExtractionStopsIt() {
    Harness h;
    // A long file whose only entry stands at its end: a scan that runs to
    // the end lists it.
    constexpr off_t kSize = off_t{1} << 30;
    h.dir.write("t/index.dat", "");
    const std::string file = h.dir.file("t/index.dat");
    QCOMPARE(::truncate(file.c_str(), kSize - 200), 0);
    {
        std::ofstream out(file, std::ios::binary | std::ios::app);
        out << Entry("http://end.example/");
    }
    h.window().startUp("");
    h.window().show();
    SearchInto(h, "t");
    h.toolkit.answers = {MsgAnswer::Ok};
    h.toolkit.choose = "mnuView";
    PressOnList(Child<ReportList>(h.window(), "lvwFiles"), Qt::RightButton, Qt::RightButton, 0);
    // Right after View is chosen the scan is running; close comes before it can reach the entry.
    QVERIFY(h.window().busy());
    const auto promptsBefore = h.toolkit.prompts.size();
    h.window().close();
    QVERIFY(!h.window().busy());
    // What the scan had queued arrives after the close and changes nothing.
    QCoreApplication::processEvents();
    QCOMPARE(h.toolkit.prompts.size(), promptsBefore);
    QCOMPARE(h.window().contents().model().rowCount(), 0);
    const auto lines = h.logLines();
    QVERIFY(Contains(lines, "Settings saved, preparing to close"));
    QVERIFY(std::none_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("Contents found", 0) == 0 || l.rfind("Error", 0) == 0;
    }));
    // Close during a scan still saves the search root, the folder last walked.
    QCOMPARE(h.settings.read("Search", "Path", ""), h.dir.file("t"));
}

void TestMainWindow::statusLineFollowsTheWalkAndTheScan() {
    Harness h;
    h.dir.write("tree/a/index.dat", SampleBytes());
    h.window().startUp("");
    h.window().show();
    QStringList shown;
    // Every status text the window emits is collected, so the order of the messages can be checked
    // as well as the last one.
    connect(&h.window(), &MainWindow::statusChanged, [&](const QString& text) { shown << text; });

    // The walk names the folder it walks, then says what it found.
    SearchInto(h, "tree");
    QVERIFY(!shown.isEmpty());
    // The walk's first status names the folder with its trailing slash, and its last gives the
    // count.
    QCOMPARE(shown.first(), "Searching: " + QString::fromStdString(h.dir.file("tree/")));
    QCOMPARE(shown.last(), QStringLiteral("1 file found"));

    // The scan says it runs until it has finished.
    shown.clear();
    h.toolkit.answers = {MsgAnswer::Ok};
    h.toolkit.choose = "mnuView";
    PressOnList(Child<ReportList>(h.window(), "lvwFiles"), Qt::RightButton, Qt::RightButton, 0);
    // Right after the press exactly one status has been emitted, the extracting text; the result
    // comes only after waitIdle.
    QCOMPARE(shown, QStringList{QString::fromStdString(std::string(texts::kExtractingStatus))});
    QVERIFY(h.waitIdle());
    QCOMPARE(shown.last(),
             "4 entries extracted from " + QString::fromStdString(h.dir.file("tree/a/index.dat")));
    QCOMPARE(h.window().contents().model().rowCount(), 4);
    // Back at the files list, the line speaks of that list again.
    h.window().lblSearch_Click();
    // Back restores the files list's status text, not the scan's.
    QCOMPARE(h.window().statusText(), QStringLiteral("1 file found"));
}

namespace {

// Runs a startup extraction of a file holding these entries.
void ExtractEntries(Harness& h, const std::vector<std::string>& entries) {
    // A QVERIFY failure returns from this helper only; the test that called it goes on, with the
    // failure already recorded.
    h.dir.write("index.dat", EntriesFile(entries));
    h.toolkit.answers = {MsgAnswer::Ok};
    QVERIFY(h.startUpShown(h.dir.file("index.dat")));
}

}  // namespace

// An entry with bytes 0x80 to 0xFF reads the same wherever it goes: the list
// shows it as Windows-1252, the clipboard and the HTML page take that text,
// Launch opens that text (encoded only where an address must be), and the
// plain file keeps the bytes themselves.
void TestMainWindow::highBytesReadAlikeInListClipboardLaunchAndSave() {
    Harness h;
    const std::string entry = "http://caf\xE9.example/men\xFC?\x80=\x9F\xFF";
    ExtractEntries(h, {entry});
    const QString shown = QString::fromUtf8("http://café.example/menü?€=Ÿÿ");
    auto& model = h.window().contents().model();
    // The list shows the high bytes as the text given at 895, not as raw bytes.
    QCOMPARE(model.data(model.index(0, 0), Qt::DisplayRole).toString(), shown);

    PressOnList(Child<ReportList>(h.window(), "lvwContents"), Qt::RightButton, Qt::RightButton, 0);
    h.window().listsMenu().mnuCopy_Click();
    QCOMPARE(QString::fromStdString(h.toolkit.clipboard.back()), shown);

    h.toolkit.answers = {MsgAnswer::Yes};
    h.window().listsMenu().mnuOpen_Click();
    QCOMPARE(h.shell.opened.size(), std::size_t{1});
    const std::string address = h.shell.opened[0];
    // The host stays as UTF-8 bytes, while the path and query are percent-encoded UTF-8. Decoding
    // the result gives back the shown text, as the next check proves.
    QCOMPARE(address, std::string("http://caf\xC3\xA9.example/men%C3%BC?%E2%82%AC=%C5%B8%C3%BF"));
    QCOMPARE(QUrl::fromPercentEncoding(QByteArray::fromStdString(address)), shown);
    // The launch question ends with the encoded address on its own line.
    QCOMPARE(h.toolkit.prompts.back().text, std::string(texts::kLaunchQuestion) + "\r\n" + address);

    h.toolkit.saveNames = {h.dir.file("out.html"), h.dir.file("out.txt")};
    h.window().listsMenu().mnuSaveResults_Click();
    h.window().listsMenu().mnuSaveResults_Click();
    const std::string page = h.dir.read("out.html");
    const std::string utf8 = shown.toStdString();
    QVERIFY(page.find("<a href=\"" + utf8 + "\" target=\"_blank\">" + utf8 + "</a>") !=
            std::string::npos);
    // The plain file starts with the raw entry bytes, not their UTF-8 form.
    QCOMPARE(h.dir.read("out.txt").substr(0, entry.size()), entry);
}

void TestMainWindow::entriesWithoutAWebHostAreNeitherLaunchedNorLookedUp() {
    Harness h;
    // The entry is a share path, with no web host in it.
    ExtractEntries(h, {"\\\\fileserver\\finance\\plan.xls"});
    QCOMPARE(h.window().contents().model().rowCount(), 1);
    PressOnList(Child<ReportList>(h.window(), "lvwContents"), Qt::RightButton, Qt::RightButton, 0);

    // Launch says why nothing opens, without asking first.
    const auto promptsBefore = h.toolkit.prompts.size();
    // Open reports an exclamation at once, one prompt and no Yes/No question, since there is no
    // address to ask about.
    h.window().listsMenu().mnuOpen_Click();
    QCOMPARE(h.toolkit.prompts.size(), promptsBefore + 1);
    QCOMPARE(h.toolkit.prompts.back().text, std::string(texts::kLaunchNotAnAddress));
    QVERIFY(h.toolkit.prompts.back().icon == MsgIcon::Exclamation);

    // No service hears of the share; SiteAdvisor says "Invalid URL".
    h.window().contents().mnuUrlCommand_Click(UrlCommand::SafeWeb);
    h.window().contents().mnuUrlCommand_Click(UrlCommand::WebSniffer);
    h.window().contents().mnuUrlCommand_Click(UrlCommand::SiteAdvisor);
    QVERIFY(h.shell.opened.empty());
    QCOMPARE(h.toolkit.prompts.back().text, std::string("Invalid URL"));
}

// The same non-UTF-8 root reaches the window either from the settings file or from the folder
// picker.
void TestMainWindow::searchRootThatIsNotTextStaysBytes_data() {
    QTest::addColumn<bool>("picked");
    QTest::newRow("stored in the settings") << false;
    QTest::newRow("picked with the folder picker") << true;
}

// A root whose name is not valid UTF-8 (here Windows-1252 "café") is shown
// as well as it can be, and walked, offered to the save dialog and stored
// again byte for byte.
void TestMainWindow::searchRootThatIsNotTextStaysBytes() {
    QFETCH(bool, picked);
    Harness h;
    // The folder name ends in one byte that is not valid UTF-8 on its own, and it is written to
    // disk as that byte.
    const std::string root = h.dir.file("caf\xE9");
    h.dir.write("caf\xE9/index.dat", "x");
    if (!picked) h.dir.write("Tessaly.ini", "[Search]\r\nPath=" + root + "\r\n");
    h.window().startUp("");
    if (picked) {
        h.toolkit.folders = {root};
        h.window().searchRow().lblBrowse_Click();
    }
    // A root taken from the picker gains a trailing slash, as in browsePicksFolder, while a stored
    // root is used as it is.
    const std::string walked = picked ? root + "/" : root;
    // PathText is the harness's display form of those bytes, the same form the field is expected
    // to show.
    QCOMPARE(Child<QLineEdit>(h.window(), "txtSearchIn")->text(), PathText(walked));
    h.window().lblSearch_Click();
    QVERIFY(h.waitIdle());
    QCOMPARE(h.window().files().model().rowCount(), 1);
    QCOMPARE(h.window().files().model().row(0).location, root + "/index.dat");
    // Saved into that folder, the next save dialog opens there, byte for byte.
    h.toolkit.saveNames = {root + "/out.txt", ""};
    h.window().listsMenu().mnuSaveResults_Click();
    h.window().listsMenu().mnuSaveResults_Click();
    // The first save goes into the root folder. The second dialog, cancelled by "", must open in
    // that folder with its original bytes.
    QCOMPARE(h.toolkit.saveCalls.back().initialFolder, root);
    h.window().close();
    // Close stores the walked root byte for byte, including the slash when it came from the
    // picker.
    QCOMPARE(h.settings.read("Search", "Path", ""), walked);

    // A field the user edits is taken as typed.
    if (picked) return;
    Harness edited;
    edited.dir.write("Tessaly.ini", "[Search]\r\nPath=" + root + "\r\n");
    edited.window().startUp("");
    // A field edited by hand is stored on close as typed, replacing the stored bytes.
    Child<QLineEdit>(edited.window(), "txtSearchIn")->setText(QStringLiteral("/srv/typed"));
    edited.window().close();
    QCOMPARE(edited.settings.read("Search", "Path", ""), std::string("/srv/typed"));

    // A file typed there is read, not searched: the folder stays stored.
    Harness typedFile;
    typedFile.dir.write("Tessaly.ini", "[Search]\r\nPath=/srv/cases/\r\n");
    typedFile.dir.write("t/index.dat", "x");
    typedFile.window().startUp("");
    // A path to a file typed in the field is not stored as the root on close: the folder from the
    // settings stays.
    Child<QLineEdit>(typedFile.window(), "txtSearchIn")
        ->setText(QString::fromStdString(typedFile.dir.file("t/index.dat")));
    typedFile.window().close();
    QCOMPARE(typedFile.settings.read("Search", "Path", ""), std::string("/srv/cases/"));
}

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
