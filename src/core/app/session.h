#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/ui/list_kind.h"

// The main window's state, kept apart from any widget: which list the
// commands act on, what is running, and from those one value with every
// control's flags and texts. The window hands each user action and each end
// of a job in as an event, carries out the effects that come back, and then
// shows `controls()`; nothing is read back from a widget.
namespace tessaly {

// Which list the commands (save, copy, launch, properties) act on. The
// numbers are the ones the window has always reported.
enum class View { Files = 1, Contents = 2 };

// The long job running on the worker, if any. One runs at a time.
enum class Activity { Idle, Walking, Scanning, ReadingAll };

// Where an extraction was asked for (the log and the callers tell them
// apart; the controls are the same: the Search button stops the read).
enum class ExtractFrom { StartUp, FilesList, Opened };

// What a path the user named is, as the window found it: a folder, a
// regular file, a disk image (searched as a folder is), a file inside a disk
// image (an evidence path, read as a file is), an image or evidence path that
// cannot be read (the reason given with it), or neither (missing, or
// something that is not read).
enum class PathNames { Folder, File, Image, ImageFile, Unreadable, Neither };

// What a click on the Search button does now.
enum class SearchAction { Search, Stop, Back };

struct ListControls {
    bool visible = false;
    bool enabled = true;
    bool headerVisible = true;
    bool operator==(const ListControls&) const = default;
};

// The status line's progress bar while a file is read: how far the read has
// come in its file, in bytes.
struct ProgressControls {
    bool visible = false;
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    // Read all: the file being read (from 1) of how many, and the records
    // read so far; files 0 for the read of one file.
    std::size_t file = 0;
    std::size_t files = 0;
    std::uint64_t records = 0;
    bool operator==(const ProgressControls&) const = default;
};

// Every control's state that is not a list's rows.
struct Controls {
    std::array<ListControls, kListKinds> lists{};
    bool searchFieldEnabled = true;
    bool browseEnabled = true;
    bool searchEnabled = true;
    std::string_view searchCaption;
    // The status line; it may name a walked folder, so it is native bytes.
    // At rest it tells how the last job of the list shown ended.
    std::string status;
    // The tab drawn as selected: that of the list in front.
    ListKind selectedTab = ListKind::Files;
    // Follows the program's title: the tag of the tab shown, once a tab was
    // clicked (none before).
    std::string_view titleTag;
    // The find bar under the contents list: open (the list filtered by it,
    // placed above it), and shown while the list is.
    bool findBarOpen = false;
    bool findBarVisible = false;
    ProgressControls progress;

    const ListControls& list(ListKind kind) const { return lists[static_cast<std::size_t>(kind)]; }
    bool operator==(const Controls&) const = default;
};

// ------------------------------------------------------------------ events

// The Search button while it reads "Search"; `root` is what "Search in"
// holds, `storedRoot` the search root the settings hold. A root too short to
// name a folder (fewer than 3 characters) gives way to the stored one, which
// is walked as it is; the system's root folder ("/") is short but whole.
// A root that names a regular file is read (after the warning), not walked;
// anything else is walked, and the walk says why a root cannot be.
// A disk image is walked for the files inside it, an evidence path read as a
// file is; an image that cannot be read is said with its reason.
struct SearchClicked {
    std::string root;
    std::string storedRoot;
    PathNames named = PathNames::Folder;
    std::string unreadable = {};  // why, when named is Unreadable
};
// The Search button while it reads "Stop".
struct StopClicked {};
// The Search button while it reads "<< Back".
struct BackClicked {};
// A running walk has entered a folder (its base, with the separator).
struct WalkEnteredFolder {
    std::string folder;
};
struct WalkFinished {
    std::size_t filesRows = 0;  // rows in the files list now
    std::string seconds;        // elapsed time, as the log shows it
    // The list took no more rows (its budget, or memory ran short): the walk
    // stopped there, and its end says so.
    bool listFull = false;
    // The system's error number when the root could not be opened as a
    // folder (missing, a file, unreadable); 0 when the walk ran.
    int rootError = 0;
    // Parts of a disk image the walk could not read (a partition, a folder);
    // each was logged with its reason, the rest was still listed.
    std::size_t problems = 0;
};
// "View file contents" confirmed on a files-list row, or a path at start-up.
struct ExtractRequested {
    std::string path;
    ExtractFrom from = ExtractFrom::StartUp;
};
// A path to open: a file named on the command line, chosen with File > Open
// file... or dropped on the window. A folder is searched, a file read after
// the warning, anything else is said not to be found.
struct OpenRequested {
    std::string path;
    PathNames named = PathNames::Neither;
    ExtractFrom from = ExtractFrom::Opened;
    std::string unreadable = {};  // why, when named is Unreadable
};
struct ScanFinished {
    std::size_t contentsRows = 0;  // rows in the contents list now
    bool ok = true;
    std::string errorReport;  // the report shown and logged when !ok
    std::string seconds;
    // As WalkFinished::listFull; the scan then ends as a failed one, with the
    // report of a full list in place of its own.
    bool listFull = false;
};
// A tab label; `rows` is the number of rows in that tab's list.
struct TabClicked {
    ListKind list = ListKind::Files;
    std::size_t rows = 0;
};
// The window is closing: a running job stops and nothing ends it afterwards.
struct WindowClosing {};
// Ctrl+F on the contents list, Escape in its find bar (or the list left for
// a raw entry's row).
struct FindBarOpened {};
struct FindBarClosed {};
// How far the running read has come (polled while it runs).
struct ReadProgressed {
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    std::size_t file = 0;  // read all: as ProgressControls
    std::size_t files = 0;
    std::uint64_t records = 0;
};
// File > "Read all found files", with `files` rows in the files list: every
// one is read into one records list.
struct ReadAllRequested {
    std::size_t files = 0;
};
struct ReadAllFinished {
    std::uint64_t records = 0;  // in the records list now
    std::size_t filesRead = 0;  // files begun
    std::size_t notRead = 0;    // of them, files that could not be read
    std::string seconds;
    bool listFull = false;  // as WalkFinished::listFull
};

using Event =
    std::variant<SearchClicked, StopClicked, BackClicked, WalkEnteredFolder, WalkFinished,
                 ExtractRequested, OpenRequested, ScanFinished, TabClicked, WindowClosing,
                 FindBarOpened, FindBarClosed, ReadProgressed, ReadAllRequested, ReadAllFinished>;

// ----------------------------------------------------------------- effects

// "Search in" shows `root` (the stored root a short one gave way to).
struct ShowSearchRoot {
    std::string root;
};
// Walk the folder `root`, or the disk image `root` when `image`.
struct StartWalk {
    std::string root;
    bool image = false;
};
struct StartScan {
    std::string path;
};
// Read every file of the files list into the records list.
struct StartReadAll {};
// Ask whether to read `path` (the warning, OK or Cancel); on OK the window
// hands in ExtractRequested once it shows.
struct ConfirmRead {
    std::string path;
    ExtractFrom from = ExtractFrom::Opened;
};
// Stop the running job; `wait` until its thread has ended.
struct StopWork {
    bool wait = false;
};
struct ClearList {
    ListKind list;
};
struct LogLine {
    std::string text;
};
// A message box with an OK button only.
enum class MessageKind { Information, ErrorReport, Warning };
struct ShowMessage {
    std::string text;
    MessageKind kind = MessageKind::Information;
};

using Effect = std::variant<ShowSearchRoot, StartWalk, StartScan, StartReadAll, ConfirmRead,
                            StopWork, ClearList, LogLine, ShowMessage>;
using Effects = std::vector<Effect>;

class Session {
  public:
    // Takes one event; returns what the window must do, in order. An event
    // that does not fit the state (a second job while one runs, the end of a
    // job after the window began closing) changes nothing and asks nothing.
    Effects handle(const Event& event);

    Controls controls() const;
    // Whether "Read all found files" can run now: the files view at rest,
    // with `files` rows in its list.
    bool canReadAll(std::size_t files) const;
    SearchAction searchAction() const;

    View view() const { return view_; }
    Activity activity() const { return activity_; }
    bool closing() const { return closing_; }
    // The file of the last extraction asked for (empty before the first).
    const std::string& contentsFile() const { return contentsFile_; }
    // The search root stored when the window closes, "Search in" holding
    // `field` (which names `named`) and the settings `stored`. The stored
    // setting is the folder searched: a file typed into the field (and read,
    // not walked) leaves the last folder walked, or `stored` before any walk;
    // anything else is stored as the field holds it, a path that names
    // nothing the window can tell (a missing folder, a disk image's inner
    // path) included.
    std::string searchRootToStore(const std::string& field, PathNames named,
                                  const std::string& stored) const;
    // The folder or disk image of the last search begun (empty before the
    // first).
    const std::string& searchedRoot() const { return walkRoot_; }

  private:
    Effects on(const SearchClicked& e);
    Effects on(const StopClicked& e);
    Effects on(const BackClicked& e);
    Effects on(const WalkEnteredFolder& e);
    Effects on(const WalkFinished& e);
    Effects on(const ExtractRequested& e);
    Effects on(const OpenRequested& e);
    Effects on(const ScanFinished& e);
    Effects on(const TabClicked& e);
    Effects on(const WindowClosing& e);
    Effects on(const FindBarOpened& e);
    Effects on(const FindBarClosed& e);
    Effects on(const ReadProgressed& e);
    Effects on(const ReadAllRequested& e);
    Effects on(const ReadAllFinished& e);

    View view_ = View::Files;
    Activity activity_ = Activity::Idle;
    // The list a tab put in front since the last change of activity or view;
    // without one, the view and the activity decide which list shows.
    std::optional<ListKind> front_;
    bool contentsHeaderHidden_ = false;
    bool closing_ = false;
    bool stopAsked_ = false;  // Stop was clicked during the running walk
    std::string walkRoot_;
    std::string walkFolder_;
    // How the last walk and the last extraction ended, for the status line.
    std::string filesStatus_;
    std::string contentsStatus_;
    // How the last read of all files ended, while its records show.
    std::string recordsStatus_;
    bool tabUsed_ = false;  // a tab was clicked: the title names the tab shown
    std::string contentsFile_;
    bool findBarOpen_ = false;
    ProgressControls progress_;
};

// The folder a search walks when "Search in" holds `typed` and the settings
// `stored` (see SearchClicked).
std::string SearchRootFor(std::string_view typed, std::string_view stored);

// The tag a tab adds to the window's title.
std::string_view TitleTagOf(ListKind list);

// The message of a search root the walk could not open, by the system's
// error number: a missing folder, a file, or the system's reason.
std::string WalkRootReport(const std::string& root, int error);

// The report of a list that stopped at `rows` rows because memory runs short:
// the system's error, as a failed scan reports it, and where the list stops.
std::string ListFullReport(std::size_t rows);

}  // namespace tessaly
