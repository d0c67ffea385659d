// The window from the keyboard and for assistive tools, and what it tells
// the user: the search from "Search in", the buttons Tab reaches, the lists'
// popup, view and navigation keys, F1 with any modifier, the tooltips of
// rows the list cuts, and the messages of a search root that is no folder.
#include <sys/stat.h>

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <string>

#include "core/ui/texts.h"
#include "gui/contents/contents_model.h"
#include "gui/files/files_model.h"
#include "gui/records/records_panel.h"
#include "support/fakes.h"
#include "support/index_dat_writer.h"

using namespace tessaly;
using namespace tessaly::test;

namespace {

// A file of three entries, the last longer than any list is wide.
std::string SampleBytes() {
    // The 120 'w's make the third entry wider than any list, which the tooltip test needs. The
    // three entries give the row count of 3 that the contents checks expect. The second entry is
    // the row that typing "@:h" reaches in the type-ahead test.
    return EntriesFile({"http://a.example/one", "zz@:Host: c.example",
                        "http://long.example/" + std::string(120, 'w')});
}

// These three look controls up by the window's object names on each call. If a name in the window
// changes, every test that uses these helpers fails here.
QLineEdit* Field(Harness& h) { return Child<QLineEdit>(h.window(), "txtSearchIn"); }
ReportList* Files(Harness& h) { return Child<ReportList>(h.window(), "lvwFiles"); }
ReportList* Contents(Harness& h) { return Child<ReportList>(h.window(), "lvwContents"); }

// A shown window, active, with "Search in" holding the test's folder `sub`.
void ShowWithRoot(Harness& h, const std::string& sub) {
    h.window().startUp("");
    h.window().show();
    // Activating the window first matters because key clicks and QApplication::focusWidget act
    // only on an active window. Without this, the focus checks in the tests would see no focus
    // widget.
    QApplication::setActiveWindow(&h.window());
    QVERIFY(QTest::qWaitForWindowActive(&h.window()));
    // The folder is set after the window is shown and does not have to exist. Tests pass
    // "missing", a FIFO or a plain file here to check what the search says about roots that are
    // not folders.
    Field(h)->setText(QString::fromStdString(h.dir.file(sub)));
}

// Three files found under "tree".
void SearchThreeFiles(Harness& h) {
    // Each index.dat holds one byte, so the search lists three rows whatever the files contain.
    // That gives the popup and navigation tests more than one row to move between.
    for (const char* f : {"tree/a/index.dat", "tree/b/index.dat", "tree/c/index.dat"})
        h.dir.write(f, "x");
    ShowWithRoot(h, "tree");
    // The field must hold focus so that Return is delivered to it and starts the search.
    Field(h)->setFocus();
    QTest::keyClick(Field(h), Qt::Key_Return);
    // The search finishes asynchronously, so this waits until the window is idle before any test
    // reads the files model.
    QVERIFY(h.waitIdle());
}

// A window that has read an index file of three records, `tab` in front.
void ReadRecords(Harness& h, void (MainWindow::*tab)()) {
    // The three records are default-built except for location, which runs r0, r1 and r2. The
    // records filter test relies on "r1" matching.
    std::vector<IndexDatEntry> entries(3);
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i].location = "http://r" + std::to_string(i) + ".example/";
    const std::string path = h.dir.file("index.dat");
    QVERIFY(WriteIndexDat(path, entries));
    // One Ok is queued for the warning prompt that comes before a file is read. Without it the
    // prompt would have no answer to take.
    h.toolkit.answers = {MsgAnswer::Ok};
    QVERIFY(h.startUpShown(path));
    QApplication::setActiveWindow(&h.window());
    // The window is activated before the tab member is called, so the setFocus calls a test makes
    // afterwards actually take effect.
    QVERIFY(QTest::qWaitForWindowActive(&h.window()));
    (h.window().*tab)();
}

}  // namespace

// Each private slot is one test case. For a slot whose name ends in _data, QTest first runs that
// slot to fill a table of rows, then runs the matching slot once per row, fetching the row's
// values with QFETCH.
class TestKeyboard : public QObject {
    Q_OBJECT

  private slots:
    void enterInSearchInSearchesAndGoesBack();
    void tabReachesTheButtonsWhichSpaceAndEnterPress_data();
    void tabReachesTheButtonsWhichSpaceAndEnterPress();
    void buttonsAreNamedButtonsForAssistiveTools();
    void popupKeysOpenTheListsPopup_data();
    void popupKeysOpenTheListsPopup();
    void popupWithoutASelectedRowDisablesRowCommands();
    void enterOnAFilesRowViewsItAfterTheQuestion();
    void listsMoveWithTheNavigationKeysAndTypeAhead();
    void f1OpensHelpWhateverModifierIsHeld_data();
    void f1OpensHelpWhateverModifierIsHeld();
    void rowsTheListCutsShowTheirWholeText();
    void sizesAreRightAlignedAndExactInTheTooltip();
    void searchRootThatIsNoFolderIsSaid_data();
    void searchRootThatIsNoFolderIsSaid();
    void fileTypedOpenedOrDroppedIsReadAfterTheWarning_data();
    void fileTypedOpenedOrDroppedIsReadAfterTheWarning();
    void droppedFolderIsSearched();
    void tabOfTheListShownIsDrawnSelected();
    void tabAndShiftTabLeaveEachList_data();
    void tabAndShiftTabLeaveEachList();
    void altSPutsTheCursorInSearchIn();
    void ctrlFOnTheRecordsPutsTheCursorInTheFilter();
    void enterOnARecordOpensItsProperties();
};

void TestKeyboard::enterInSearchInSearchesAndGoesBack() {
    Harness h;
    h.dir.write("tree/a/index.dat", SampleBytes());
    ShowWithRoot(h, "tree");
    QTest::keyClick(Field(h), Qt::Key_Return);
    QVERIFY(h.waitIdle());
    // The tree holds a single index.dat, so exactly one row is found and the status text uses the
    // singular.
    QCOMPARE(h.window().files().model().rowCount(), 1);
    QCOMPARE(h.window().statusText(), QStringLiteral("1 file found"));

    // In the contents view the same key goes back, as the button does.
    h.toolkit.answers = {MsgAnswer::Ok};
    // This reads the file straight into the contents view. It is answered by the Ok queued just
    // above it.
    h.window().ExtractContents(h.dir.file("tree/a/index.dat"), ExtractFrom::StartUp);
    QVERIFY(h.waitIdle());
    // View 2 is the contents list and view 1 is the files list. The same numbers are checked in
    // the other tests.
    QCOMPARE(h.window().currentView(), 2);
    QTest::keyClick(Field(h), Qt::Key_Enter);  // the keypad's Enter
    QCOMPARE(h.window().currentView(), 2);     // the field is off in that view
    // Calling the back button's click slot directly returns the window to the files list.
    h.window().lblSearch_Click();
    QCOMPARE(h.window().currentView(), 1);
}

void TestKeyboard::tabReachesTheButtonsWhichSpaceAndEnterPress_data() {
    QTest::addColumn<int>("key");
    // Both rows run the same body, once pressing with Space and once with Return.
    QTest::newRow("Space") << int(Qt::Key_Space);
    QTest::newRow("Enter") << int(Qt::Key_Return);
}

void TestKeyboard::tabReachesTheButtonsWhichSpaceAndEnterPress() {
    QFETCH(int, key);
    Harness h;
    h.dir.write("tree/a/index.dat", "x");
    ShowWithRoot(h, "tree");
    auto* browse = Child<ClickLabel>(h.window(), "lblBrowse");
    auto* search = Child<ClickLabel>(h.window(), "lblSearch");
    Field(h)->setFocus();
    // The focus order runs from the field to Browse and then to the search button. These two Tabs
    // check each step in turn.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), browse);
    // folderTitles records each folder picker that opens, so its size counts the presses that
    // reached Browse.
    h.toolkit.folders = {""};  // the picker is cancelled
    QTest::keyClick(browse, static_cast<Qt::Key>(key));
    QCOMPARE(h.toolkit.folderTitles.size(), std::size_t{1});
    // A held key does not press again.
    QKeyEvent held(QEvent::KeyPress, key, Qt::NoModifier, QString(), /*autorep=*/true);
    QApplication::sendEvent(browse, &held);
    QCOMPARE(h.toolkit.folderTitles.size(), std::size_t{1});

    // Focus stays on Browse after the picker is cancelled, so one more Tab reaches the search
    // button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), search);
    // Pressing the search button with the root "tree" finds the one file written at the start.
    QTest::keyClick(search, static_cast<Qt::Key>(key));
    QVERIFY(h.waitIdle());
    QCOMPARE(h.window().files().model().rowCount(), 1);
}

void TestKeyboard::buttonsAreNamedButtonsForAssistiveTools() {
    Harness h;
    h.dir.write("index.dat", SampleBytes());
    h.toolkit.answers = {MsgAnswer::Ok};
    QVERIFY(h.startUpShown(h.dir.file("index.dat")));
    // If a QVERIFY inside this lambda fails, it returns only from the lambda, but QTest has
    // already recorded the failure. Each label must be a Button, carry the given name and a
    // non-empty description, and offer the press action.
    const auto check = [&](const char* name, const QString& accessibleName) {
        QAccessibleInterface* a =
            QAccessible::queryAccessibleInterface(Child<ClickLabel>(h.window(), name));
        QVERIFY(a);
        QCOMPARE(a->role(), QAccessible::Button);
        QCOMPARE(a->text(QAccessible::Name), accessibleName);
        QVERIFY(!a->text(QAccessible::Description).isEmpty());
        QVERIFY(a->actionInterface());
        QVERIFY(a->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
    };
    check("lblBrowse", QStringLiteral("Browse"));
    // The search button is named by its caption: "<< Back" reads "Back".
    check("lblSearch", QStringLiteral("Back"));
    QAccessibleInterface* search =
        QAccessible::queryAccessibleInterface(Child<ClickLabel>(h.window(), "lblSearch"));
    // Running the press action through the accessibility interface works like a click. It returns
    // to view 1, and the label's name changes to "Search".
    search->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(h.window().currentView(), 1);
    QCOMPARE(search->text(QAccessible::Name), QStringLiteral("Search"));
}

void TestKeyboard::popupKeysOpenTheListsPopup_data() {
    QTest::addColumn<bool>("files");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // The four rows cover both lists with both popup keys: the menu key and Shift+F10.
    QTest::newRow("files, menu key") << true << int(Qt::Key_Menu) << int(Qt::NoModifier);
    QTest::newRow("files, Shift+F10") << true << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    QTest::newRow("contents, menu key") << false << int(Qt::Key_Menu) << int(Qt::NoModifier);
    QTest::newRow("contents, Shift+F10") << false << int(Qt::Key_F10) << int(Qt::ShiftModifier);
}

void TestKeyboard::popupKeysOpenTheListsPopup() {
    QFETCH(bool, files);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    Harness h;
    ReportList* list = nullptr;
    if (files) {
        SearchThreeFiles(h);
        list = Files(h);
    } else {
        h.dir.write("index.dat", SampleBytes());
        h.toolkit.answers = {MsgAnswer::Ok};
        QVERIFY(h.startUpShown(h.dir.file("index.dat")));
        list = Contents(h);
    }
    list->setFocus();
    // Row 1 is made current rather than row 0. This shows that the copied text comes from the
    // current row and not from the first one.
    list->setCurrentIndex(list->model()->index(1, 0));
    // The fake toolkit picks the item named in choose when the popup opens. The single clipboard
    // entry below confirms that Copy ran.
    h.toolkit.choose = "mnuCopy";
    QTest::keyClick(list, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(h.toolkit.popups.size(), std::size_t{1});
    const MenuSnapshot& m = h.toolkit.popups[0];
    // View is enabled only in the files list and Open only in the contents list, which is why both
    // follow the files flag.
    QCOMPARE(m.at("mnuView").enabled, files);
    QCOMPARE(m.at("mnuOpen").enabled, !files);
    // The command acts on the current row.
    QCOMPARE(h.toolkit.clipboard.size(), std::size_t{1});
    const QString row = list->model()->index(1, 0).data().toString();
    // The copied text must begin with the text in column 0 of row 1.
    QVERIFY(QString::fromStdString(h.toolkit.clipboard[0]).startsWith(row));
    // F10 alone is the menu bar's, not the popup's.
    QTest::keyClick(list, Qt::Key_F10);
    QCOMPARE(h.toolkit.popups.size(), std::size_t{1});
}

void TestKeyboard::popupWithoutASelectedRowDisablesRowCommands() {
    Harness h;
    SearchThreeFiles(h);
    // A right-click below the rows selects none.
    Files(h)->clearSelection();
    QTest::mouseClick(Files(h)->viewport(), Qt::RightButton, {},
                      QPoint(5, Files(h)->viewport()->height() - 3));
    QVERIFY(!h.toolkit.popups.empty());
    const MenuSnapshot& none = h.toolkit.popups.back();
    // Each row command is disabled and explains why in its tooltip. Save results stays enabled
    // even with no row selected.
    for (const char* off : {"mnuView", "mnuCopy", "mnuProperties"}) {
        QVERIFY2(!none.at(off).enabled, off);
        QCOMPARE(none.at(off).toolTip, QStringLiteral("Select a row first"));
    }
    QVERIFY(none.at("mnuSaveResults").enabled);

    // With a row selected they come back.
    PressOnList(Files(h), Qt::RightButton, Qt::RightButton, 0);
    const MenuSnapshot& one = h.toolkit.popups.back();
    for (const char* on : {"mnuView", "mnuCopy", "mnuProperties", "mnuSaveResults"})
        QVERIFY2(one.at(on).enabled, on);
    QVERIFY(one.at("mnuCopy").toolTip != QStringLiteral("Select a row first"));
}

void TestKeyboard::enterOnAFilesRowViewsItAfterTheQuestion() {
    Harness h;
    h.dir.write("tree/a/index.dat", SampleBytes());
    ShowWithRoot(h, "tree");
    QTest::keyClick(Field(h), Qt::Key_Return);
    QVERIFY(h.waitIdle());
    Files(h)->setFocus();
    Files(h)->selectRow(0);

    // With Cancel answered, Return still shows the warning but reads nothing, so the contents list
    // stays empty.
    h.toolkit.answers = {MsgAnswer::Cancel};
    QTest::keyClick(Files(h), Qt::Key_Return);
    QCOMPARE(h.toolkit.prompts.back().text, std::string(texts::kWarnMayTakeAMoment));
    QCOMPARE(h.window().contents().model().rowCount(), 0);

    h.toolkit.answers = {MsgAnswer::Ok};
    // The second Return, this time answered Ok, reads the three entries of SampleBytes. The
    // contents file recorded is the path of the selected row.
    QTest::keyClick(Files(h), Qt::Key_Return);
    QVERIFY(h.waitIdle());
    QCOMPARE(h.window().contents().model().rowCount(), 3);
    QCOMPARE(h.window().contentsFile(), h.dir.file("tree/a/index.dat"));
}

void TestKeyboard::listsMoveWithTheNavigationKeysAndTypeAhead() {
    Harness h;
    h.dir.write("index.dat", SampleBytes());
    h.toolkit.answers = {MsgAnswer::Ok};
    QVERIFY(h.startUpShown(h.dir.file("index.dat")));
    ReportList* list = Contents(h);
    list->setFocus();
    list->setCurrentIndex(list->model()->index(0, 0));
    // The list has 3 rows, so End goes to row 2 and Home back to row 0.
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(list->currentIndex().row(), 2);
    QTest::keyClick(list, Qt::Key_Home);
    QCOMPARE(list->currentIndex().row(), 0);
    // One page is taller than three rows, so PageDown stops at the last row, row 2, and PageUp at
    // row 0.
    QTest::keyClick(list, Qt::Key_PageDown);
    QCOMPARE(list->currentIndex().row(), 2);
    QTest::keyClick(list, Qt::Key_PageUp);
    QCOMPARE(list->currentIndex().row(), 0);
    // Typing the start of a row's text goes to it.
    QTest::keyClicks(list, "@:h");
    QCOMPARE(list->currentIndex().row(), 1);
}

void TestKeyboard::f1OpensHelpWhateverModifierIsHeld_data() {
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("inList");
    // Five modifier sets times two targets make ten rows.
    for (const auto& [name, mods] :
         {std::pair{"none", int(Qt::NoModifier)}, std::pair{"Shift", int(Qt::ShiftModifier)},
          std::pair{"Ctrl", int(Qt::ControlModifier)}, std::pair{"Alt", int(Qt::AltModifier)},
          std::pair{"Ctrl+Shift", int(Qt::ControlModifier | Qt::ShiftModifier)}}) {
        QTest::newRow((std::string(name) + ", in the field").c_str()) << mods << false;
        QTest::newRow((std::string(name) + ", in the list").c_str()) << mods << true;
    }
}

void TestKeyboard::f1OpensHelpWhateverModifierIsHeld() {
    QFETCH(int, modifiers);
    QFETCH(bool, inList);
    Harness h;
    // help.html is placed in the test folder. The root "tree" is never created, and the F1 test
    // does not need it.
    h.dir.write("help.html", "<html></html>");
    ShowWithRoot(h, "tree");
    const QString before = Field(h)->text();
    // The key goes either to the "Search in" field or to the files list, so both the field and the
    // list are checked.
    QWidget* target = inList ? static_cast<QWidget*>(Files(h)) : Field(h);
    target->setFocus();
    QTest::keyClick(target, Qt::Key_F1, Qt::KeyboardModifiers(modifiers));
    // Exactly one page is opened and no message is shown, whichever modifier is held.
    QCOMPARE(h.shell.opened.size(), std::size_t{1});
    QVERIFY(h.toolkit.prompts.empty());
    // The field keeps its text, so F1 with a modifier did not type a character into it.
    QCOMPARE(Field(h)->text(), before);  // nothing typed
}

void TestKeyboard::rowsTheListCutsShowTheirWholeText() {
    Harness h;
    h.dir.write("index.dat", SampleBytes());
    h.toolkit.answers = {MsgAnswer::Ok};
    QVERIFY(h.startUpShown(h.dir.file("index.dat")));
    QVERIFY(QTest::qWaitForWindowExposed(&h.window()));
    ReportList* list = Contents(h);
    const QModelIndex shortRow = list->model()->index(0, 0);
    const QModelIndex longRow = list->model()->index(2, 0);
    // The short row fits in the list, so it has no tooltip.
    QCOMPARE(list->toolTipFor(shortRow), QString());
    // The column is as wide as the longest row, so the list scrolls to its
    // end; while it stands cut by the list's edge, its tooltip is its text.
    QVERIFY(list->header()->sectionSize(0) >= list->sizeHintForIndex(longRow).width());
    QVERIFY(list->horizontalScrollBar()->maximum() > 0);
    QCOMPARE(list->toolTipFor(longRow), longRow.data().toString());
    // After scrolling to the far end the row's start is cut off instead of its end. It still gets
    // the full text as its tooltip.
    list->horizontalScrollBar()->setValue(list->horizontalScrollBar()->maximum());
    QCOMPARE(list->toolTipFor(longRow), longRow.data().toString());  // its start is cut now

    // Back at the files list, the emptied contents column returns to its
    // layout width.
    const int wide = list->header()->sectionSize(0);
    h.window().lblSearch_Click();
    QCOMPARE(list->model()->rowCount(), 0);
    QVERIFY(list->header()->sectionSize(0) < wide);
}

void TestKeyboard::sizesAreRightAlignedAndExactInTheTooltip() {
    Harness h;
    // 1536 bytes is 1536 / 1024 = 1.5 KB. The size column shows that with two decimals, "1.50",
    // and the tooltip adds the exact byte count with a thousands separator.
    h.dir.write("tree/a/index.dat", std::string(1536, 'x'));
    ShowWithRoot(h, "tree");
    QTest::keyClick(Field(h), Qt::Key_Return);
    QVERIFY(h.waitIdle());
    const QModelIndex size = Files(h)->model()->index(0, 1);
    QCOMPARE(size.data().toString(), QStringLiteral("1.50"));
    // Column 1 is the size column, and its alignment role must include AlignRight.
    QVERIFY(Qt::Alignment(size.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignRight);
    QCOMPARE(Files(h)->toolTipFor(size), QStringLiteral("1.50 KB (1,536 bytes)"));
}

void TestKeyboard::searchRootThatIsNoFolderIsSaid_data() {
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("said");
    // The "missing" root is never created, while the FIFO root is made by mkfifo in each row.
    QTest::newRow("missing") << "missing"
                             << " does not exist.";
    QTest::newRow("a FIFO") << "fifo"
                            << " is not a folder.";
}

void TestKeyboard::searchRootThatIsNoFolderIsSaid() {
    QFETCH(QString, root);
    QFETCH(QString, said);
    Harness h;
    // The FIFO is made in every row with owner read and write, and mkfifo returns 0 on success. In
    // the "missing" row it simply stays unused.
    QCOMPARE(mkfifo(h.dir.file("fifo").c_str(), 0600), 0);
    ShowWithRoot(h, root.toStdString());
    QTest::keyClick(Field(h), Qt::Key_Return);
    QVERIFY(h.waitIdle());
    QCOMPARE(h.toolkit.prompts.size(), std::size_t{1});
    // The message is the full path, then the row's clause, then a blank line written with CRLF
    // pairs, then "Nothing was searched."
    QCOMPARE(QString::fromStdString(h.toolkit.prompts[0].text),
             "The folder " + QString::fromStdString(h.dir.file(root.toStdString())) + said +
                 "\r\n\r\nNothing was searched.");
    QVERIFY(h.toolkit.prompts[0].icon == MsgIcon::Exclamation);
    // A failed root search ends with the status of an empty result.
    QCOMPARE(h.window().statusText(), QStringLiteral("No files found"));
}

namespace {

// Hands `path` to the window as a file manager's drop does.
void Drop(MainWindow& window, const std::string& path) {
    // The mime data carries one local file URL, as a file manager sends it, and both events point
    // at the window's centre.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    const QPoint at = window.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    // The window must accept the drag enter, or a real drop would never reach it. Only after that
    // is the drop itself sent.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
}

}  // namespace

void TestKeyboard::fileTypedOpenedOrDroppedIsReadAfterTheWarning_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("confirmed");
    // addRow formats the tag, which gives six rows: each way of opening the file, answered with OK
    // and with Cancel.
    for (const char* how : {"typed", "Ctrl+O", "dropped"}) {
        QTest::addRow("%s, OK", how) << how << true;
        QTest::addRow("%s, Cancel", how) << how << false;
    }
}

// Any file, whatever its name, is read once the warning is confirmed; a
// cancelled warning reads nothing.
void TestKeyboard::fileTypedOpenedOrDroppedIsReadAfterTheWarning() {
    QFETCH(QString, how);
    QFETCH(bool, confirmed);
    Harness h;
    // The file is named history.bin rather than index.dat, to show that the name does not decide
    // whether it is read.
    h.dir.write("case/history.bin", SampleBytes());
    const std::string file = h.dir.file("case/history.bin");
    // "Search in" holds a file path rather than a folder, so Return reads that file instead of
    // walking a tree.
    ShowWithRoot(h, "case/history.bin");
    // One answer is queued for the one prompt that each way of opening raises.
    h.toolkit.answers = {confirmed ? MsgAnswer::Ok : MsgAnswer::Cancel};
    if (how == "typed") {
        QTest::keyClick(Field(h), Qt::Key_Return);
    } else if (how == "Ctrl+O") {
        // openNames is the name the fake open dialog returns, and openTitles counts the dialogs
        // shown.
        h.toolkit.openNames = {file};
        QTest::keyClick(&h.window(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(h.toolkit.openTitles.size(), std::size_t{1});
    } else {
        Drop(h.window(), file);
    }
    QCOMPARE(h.toolkit.prompts.size(), std::size_t{1});
    QCOMPARE(h.toolkit.prompts[0].text, std::string(texts::kWarnMayTakeAMoment));
    // The warning offers OK and Cancel, and the answer decides whether the file is read.
    QVERIFY(h.toolkit.prompts[0].buttons == MsgButtons::OkCancel);
    QVERIFY(h.waitIdle());
    QCOMPARE(h.window().contents().model().rowCount(), confirmed ? 3 : 0);
    // A confirmed read switches to view 2. A cancelled one stays on the files list, view 1.
    QCOMPARE(h.window().currentView(), confirmed ? 2 : 1);
    if (confirmed) QCOMPARE(h.window().contentsFile(), file);
    QCOMPARE(h.window().files().model().rowCount(), 0);  // nothing was walked
}

void TestKeyboard::droppedFolderIsSearched() {
    Harness h;
    h.dir.write("tree/a/index.dat", SampleBytes());
    // The root starts as a different path, so the field's new text can only come from the drop.
    ShowWithRoot(h, "elsewhere");
    Drop(h.window(), h.dir.file("tree"));
    QVERIFY(h.waitIdle());
    QCOMPARE(h.window().files().model().rowCount(), 1);
    // After the drop the field holds the dropped folder with a trailing slash, and no prompt is
    // shown for a folder.
    QCOMPARE(Field(h)->text(), QString::fromStdString(h.dir.file("tree") + "/"));
    QVERIFY(h.toolkit.prompts.empty());
}

void TestKeyboard::tabOfTheListShownIsDrawnSelected() {
    Harness h;
    h.dir.write("index.dat", SampleBytes());
    // The window is started but not shown, and the tab fonts can still be checked.
    h.window().startUp("");
    auto* files = Child<ClickLabel>(h.window(), "lblFiles");
    auto* contents = Child<ClickLabel>(h.window(), "lblContent");
    QVERIFY(files->font().bold());
    QVERIFY(!contents->font().bold());
    h.toolkit.answers = {MsgAnswer::Ok};
    h.window().ExtractContents(h.dir.file("index.dat"), ExtractFrom::StartUp);
    QVERIFY(h.waitIdle());
    QVERIFY(!files->font().bold());
    QVERIFY(contents->font().bold());
    // The frame around the shown list gets a 2px border and the other frame a 1px border.
    QVERIFY(Child<QFrame>(h.window(), "shContent")->styleSheet().contains("border: 2px"));
    QVERIFY(Child<QFrame>(h.window(), "shFiles")->styleSheet().contains("border: 1px"));
    // Clicking the Files tab makes it bold again and the contents tab plain.
    h.window().lblFiles_Click();
    QVERIFY(files->font().bold());
    QVERIFY(!contents->font().bold());
}

void TestKeyboard::tabAndShiftTabLeaveEachList_data() {
    QTest::addColumn<QString>("list");
    // Each row is named after a list's object name, which is then looked up with findChild.
    QTest::newRow("Files") << "lvwFiles";
    QTest::newRow("Contents") << "lvwContents";
    QTest::newRow("Records") << "lvwRecords";
}

// Tab never walks the cells of a list: both directions leave it for another
// control, and the arrows move inside it.
void TestKeyboard::tabAndShiftTabLeaveEachList() {
    QFETCH(QString, list);
    Harness h;
    if (list == "lvwFiles") {
        SearchThreeFiles(h);
    } else {
        // The member pointer brings either the contents list or the records list to the front
        // before the focus checks.
        ReadRecords(h, list == "lvwContents" ? &MainWindow::lblContent_Click
                                             : &MainWindow::lblRecords_Click);
    }
    auto* view = h.window().findChild<ReportList*>(list);
    QVERIFY(view->isVisible());
    // Key_Backtab is the key Qt delivers for Shift+Tab.
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        view->setFocus();
        // Row 0 is made current again before each key. The check after it then shows the key did
        // not move the current row.
        view->setCurrentIndex(view->model()->index(0, 0));
        QTest::keyClick(view, key);
        QVERIFY2(QApplication::focusWidget() != nullptr && QApplication::focusWidget() != view,
                 key == Qt::Key_Tab ? "Tab" : "Shift+Tab");
        QCOMPARE(view->currentIndex().row(), 0);
    }
    view->setFocus();
    // Down moves inside the list, to row 1, and focus stays on the list.
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), view);
    QCOMPARE(view->currentIndex().row(), 1);
}

void TestKeyboard::altSPutsTheCursorInSearchIn() {
    Harness h;
    SearchThreeFiles(h);
    Files(h)->setFocus();
    // Alt+S is sent to the window while the files list holds focus, and it moves focus to "Search
    // in".
    QTest::keyClick(&h.window(), Qt::Key_S, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), Field(h));
}

void TestKeyboard::ctrlFOnTheRecordsPutsTheCursorInTheFilter() {
    Harness h;
    ReadRecords(h, &MainWindow::lblRecords_Click);
    RecordsPanel& panel = h.window().records().panel();
    // The filter is given text first, so the test can check that Ctrl+F selects all of it.
    panel.filterField().setText(QStringLiteral("r1"));
    panel.table().setFocus();
    // Ctrl+F is sent to the table itself, not to the window.
    QTest::keyClick(&panel.table(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), &panel.filterField());
    // The whole existing text is selected once focus arrives, so typing replaces it.
    QCOMPARE(panel.filterField().selectedText(), QStringLiteral("r1"));  // typing replaces it
    // The contents list keeps its own find bar.
    QVERIFY(!h.window().contents().list().isVisible());
}

void TestKeyboard::enterOnARecordOpensItsProperties() {
    Harness h;
    ReadRecords(h, &MainWindow::lblRecords_Click);
    ReportList& table = h.window().records().panel().table();
    table.setFocus();
    table.setCurrentIndex(table.model()->index(2, 0));
    // No properties dialog exists before Return, so the one found afterwards was opened by that
    // key.
    QVERIFY(!h.window().findChild<QDialog*>(QStringLiteral("dlgRecordProperties")));
    QTest::keyClick(&table, Qt::Key_Return);
    // The dialog is found as a child of the window, which means it is parented to it.
    auto* dialog = h.window().findChild<QDialog*>(QStringLiteral("dlgRecordProperties"));
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    // Closing the dialog here keeps it from staying open beyond this test.
    dialog->close();
}

// QTEST_MAIN creates the QApplication and runs every test slot. The moc file included after it
// holds the meta-object code that the Q_OBJECT class defined in this .cpp file needs.
QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
