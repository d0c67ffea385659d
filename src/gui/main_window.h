#pragma once

#include <QMainWindow>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "core/app/session.h"
#include "core/ui/layout.h"
#include "gui/background_work.h"
#include "gui/window_services.h"

namespace tessaly {

class ContentsTab;
class ElidedLabel;
class EntryActions;
class FilesTab;
class HelpMenu;
class ListsMenu;
class ReadProgress;
class RecordsTab;
class SearchRow;
class TabStrip;
class WindowPlacement;
struct Record;

// The main window: the frame. It builds the window from its features (the
// Files, Contents and Records tabs, the tab strip, the entry actions), keeps
// the search row, the status line and the menu bar, and routes: each user
// action and each end of a job goes to the window's state, a Session (core),
// which says what to do; the window does it and shows the session's
// controls in render(). The walk and the scan run on a BackgroundWork whose
// rows reach the lists in batches.
class MainWindow final : public QMainWindow {
    Q_OBJECT
  public:
    explicit MainWindow(const MainWindowServices& services, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Start-up: logs the start and, for a path on the command line, checks it
    // and asks the user to confirm; the file is then read once the window
    // shows, on the worker like any other read, with its progress and Stop.
    void startUp(const std::string& commandLineText);

    // Starts the read of one file into the contents and records lists and
    // returns at once.
    void ExtractContents(const std::string& path, ExtractFrom from = ExtractFrom::StartUp);

    // The most rows a list takes before the walk or the scan stops with a
    // report, as memory would run short; set from the usable memory, and
    // smaller by tests.
    void setRowBudget(std::size_t rows) { work_->setRowBudget(rows); }

    // Program-wide state the commands read.
    int currentView() const { return static_cast<int>(session_.view()); }
    const std::string& contentsFile() const { return session_.contentsFile(); }
    // A walk or a read runs, or a confirmed read waits for the window to show.
    bool busy() const { return work_->busy() || pendingRead_.has_value(); }

    FilesTab& files() const { return *files_; }
    ContentsTab& contents() const { return *contents_; }
    RecordsTab& records() const { return *records_; }
    EntryActions& entryActions() const { return *entries_; }
    SearchRow& searchRow() const { return *search_; }
    ListsMenu& listsMenu() const { return *listsMenu_; }
    // The status line's whole text (drawn cut where the line is short).
    QString statusText() const;

    // Event handlers, public so that tests can drive them as a user would.
    void lblSearch_Click();
    void lblFiles_Click();
    void lblContent_Click();
    void lblRecords_Click();
    // File > Open file...: any one file, read after the warning.
    void mnuOpenFile_Click();
    // File > Open image...: any one file, searched as a disk image when its
    // content is one.
    void mnuOpenImage_Click();
    // A path opened from the window (the open dialog, a drop): a folder or a
    // disk image is searched, a file (or a file inside an image) read after
    // the warning.
    void openPath(const std::string& path);
    // File > "Read all found files": every file of the files list read into
    // one records list, on the worker, with its progress and Stop.
    void mnuReadAll_Click();
    // File > "Carve unallocated space": on while the files list holds the
    // search of a disk image; the carved rows fill the Records tab.
    void mnuCarve_Click();
    void Form_MouseMove();

  signals:
    // A walk or a scan has finished and the window is idle again.
    void workFinished();
    // The status line shows another text.
    void statusChanged(const QString& text);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildWidgets();
    void buildMenus();
    void connectWork();
    void ensureLoaded();
    void Form_Load();
    void Form_Resize();
    // What the tabs and the search row need to show their texts whole.
    TextNeeds textNeeds() const;
    void finishSearch(const std::string& seconds, bool listFull, int rootError,
                      std::size_t problems);
    void finishExtraction(const ScanOutcome& outcome, const std::string& seconds, bool listFull);
    void finishReadAll(std::size_t filesRead, std::size_t notRead, const std::string& seconds,
                       bool listFull);
    // Starts the confirmed read from the event loop, once the window has
    // shown.
    void startReadWhenShown();
    // Escape in the find bar: every row again, the cursor back in the list.
    void closeFindBar();
    // A tab clicked: its list in front, when it has rows to show.
    void showTab(ListKind list);
    std::size_t rowsIn(ListKind list) const;

    // Hands an event to the session, shows its controls, then carries out
    // its effects in order.
    void apply(const Event& event);
    void perform(const Effect& effect);
    void render();

    MsgAnswer message(const std::string& text, MsgIcon icon, MsgButtons buttons = MsgButtons::Ok);

    MainWindowServices services_;
    std::string title_;
    // A read confirmed (of a file named on the command line, opened or
    // typed into "Search in"), until the event loop starts it.
    std::optional<ConfirmRead> pendingRead_;
    Session session_;
    BackgroundWork* work_ = nullptr;

    bool loaded_ = false;
    // The last search walked a disk image (its root is the session's).
    bool searchedImage_ = false;
    bool inLayout_ = false;

    EntryActions* entries_ = nullptr;
    TabStrip* tabs_ = nullptr;
    FilesTab* files_ = nullptr;
    ContentsTab* contents_ = nullptr;
    RecordsTab* records_ = nullptr;
    SearchRow* search_ = nullptr;
    HelpMenu* help_ = nullptr;
    ReadProgress* progress_ = nullptr;
    ElidedLabel* status_ = nullptr;
    ListsMenu* listsMenu_ = nullptr;
    std::unique_ptr<WindowPlacement> placement_;
    ControlRects rects_;
    // The widget of each control the layout places, in Control's order.
    std::array<QWidget*, static_cast<std::size_t>(Control::Count)> controls_{};
};

}  // namespace tessaly
