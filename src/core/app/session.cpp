#include "core/app/session.h"

#include <cerrno>
#include <system_error>

#include "core/app/identity.h"
#include "core/app/startup.h"
#include "core/extract/scanner.h"
#include "core/search/index_search.h"
#include "core/ui/count_text.h"
#include "core/ui/texts.h"

namespace tessaly {

namespace {

std::string Str(std::string_view s) { return std::string(s); }

ListControls& At(Controls& c, ListKind kind) { return c.lists[static_cast<std::size_t>(kind)]; }

std::string FilesFound(std::size_t rows) {
    if (rows == 0) return Str(texts::kNoFilesFound);
    if (rows == 1) return Str(texts::kOneFileFound);
    return GroupedCount(rows) + Str(texts::kFilesFound);
}

std::string EntriesFrom(std::size_t rows, const std::string& path) {
    if (rows == 1) return Str(texts::kOneEntryFrom) + path;
    return GroupedCount(rows) + Str(texts::kEntriesFrom) + path;
}

// Characters as "Search in" shows a path's bytes: UTF-8 sequences, each byte
// that begins none counting as one.
std::size_t CharactersIn(std::string_view bytes) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < bytes.size(); ++count) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const std::size_t length = lead >= 0xF0 && lead <= 0xF4   ? 4
                                   : lead >= 0xE0 && lead <= 0xEF ? 3
                                   : lead >= 0xC2 && lead <= 0xDF ? 2
                                                                  : 1;
        std::size_t follow = 1;
        while (follow < length && i + follow < bytes.size() &&
               (static_cast<unsigned char>(bytes[i + follow]) & 0xC0) == 0x80) {
            ++follow;
        }
        i += follow == length ? length : 1;
    }
    return count;
}

}  // namespace

std::string SearchRootFor(std::string_view typed, std::string_view stored) {
    if (CharactersIn(typed) < 3 && typed != DefaultSearchRoot()) return std::string(stored);
    return std::string(typed);
}

std::string_view TitleTagOf(ListKind list) {
    switch (list) {
        case ListKind::Files:
            return texts::kFilesTag;
        case ListKind::Contents:
            return texts::kContentsTag;
        case ListKind::Records:
            return texts::kRecordsTag;
    }
    return {};
}

std::string WalkRootReport(const std::string& root, int error) {
    std::string text = Str(texts::kTheFolder) + root;
    switch (error) {
        case ENOENT:
            text += texts::kDoesNotExist;
            break;
        case ENOTDIR:
            text += texts::kIsNotAFolder;
            break;
        default:
            text += Str(texts::kCannotBeSearched) + std::generic_category().message(error);
            break;
    }
    return text + Str(texts::kNothingSearched);
}

std::string ListFullReport(std::size_t rows) {
    return ScanError::FromNumber(ENOMEM).ReportText() + Str(texts::kListStopsAt) +
           GroupedCount(rows) + Str(texts::kListStopsAtEnd);
}

Effects Session::handle(const Event& event) {
    return std::visit([this](const auto& e) { return on(e); }, event);
}

SearchAction Session::searchAction() const {
    switch (activity_) {
        case Activity::Walking:
        case Activity::Scanning:
        case Activity::ReadingAll:
            // A long read stops like a walk; the rows read so far stay.
            return SearchAction::Stop;
        case Activity::Idle:
            break;
    }
    return view_ == View::Contents ? SearchAction::Back : SearchAction::Search;
}

Controls Session::controls() const {
    Controls c;
    const bool idle = activity_ == Activity::Idle;
    const bool filesView = view_ == View::Files;

    // The search row and the files list take input only in the files view
    // with nothing running.
    const bool filesViewAtRest = idle && filesView;
    At(c, ListKind::Files).enabled = filesViewAtRest;
    c.searchFieldEnabled = filesViewAtRest;
    c.browseEnabled = filesViewAtRest;
    switch (searchAction()) {
        case SearchAction::Stop:
            c.searchCaption = texts::kStop;
            break;
        case SearchAction::Back:
            c.searchCaption = texts::kBack;
            break;
        case SearchAction::Search:
            c.searchCaption = texts::kSearch;
            break;
    }

    // One list shows: the one a tab put in front, else the view's. While a
    // scan runs the contents list stands over the files list, both shown.
    if (front_) {
        At(c, *front_).visible = true;
    } else if (activity_ == Activity::Scanning) {
        At(c, ListKind::Files).visible = true;
        At(c, ListKind::Contents).visible = true;
    } else {
        At(c, filesView ? ListKind::Files : ListKind::Contents).visible = true;
    }
    At(c, ListKind::Contents).headerVisible = !contentsHeaderHidden_;

    // The list in front: the tab's, the contents list over the files list
    // during a scan, else the view's.
    c.selectedTab = front_                                            ? *front_
                    : (activity_ == Activity::Scanning || !filesView) ? ListKind::Contents
                                                                      : ListKind::Files;

    if (activity_ == Activity::Walking && !walkFolder_.empty()) {
        c.status = Str(texts::kSearching) + walkFolder_;
    } else if (activity_ == Activity::Scanning) {
        c.status = Str(texts::kExtractingStatus);
    } else if (activity_ == Activity::ReadingAll) {
        c.status = Str(texts::kReadingFile) + GroupedCount(progress_.file) + Str(texts::kOf) +
                   GroupedCount(progress_.files) + ": " + GroupedCount(progress_.records) +
                   Str(texts::kRecordsSoFar);
    } else if (idle) {
        c.status = c.selectedTab == ListKind::Files ? filesStatus_
                   : c.selectedTab == ListKind::Records && !recordsStatus_.empty()
                       ? recordsStatus_
                       : contentsStatus_;
    }
    // Once a tab was clicked, the title names the tab shown, whichever way
    // its list came to the front (a tab, Back, the end of a read).
    if (tabUsed_) c.titleTag = TitleTagOf(c.selectedTab);
    c.findBarOpen = findBarOpen_;
    c.findBarVisible = findBarOpen_ && c.list(ListKind::Contents).visible;
    if ((activity_ == Activity::Scanning && progress_.total > 0) ||
        (activity_ == Activity::ReadingAll && progress_.files > 0)) {
        c.progress = progress_;
        c.progress.visible = true;
    }
    return c;
}

bool Session::canReadAll(std::size_t files) const {
    return !closing_ && activity_ == Activity::Idle && view_ == View::Files && files > 0;
}

std::string Session::searchRootToStore(const std::string& field, PathNames named,
                                       const std::string& stored) const {
    if (named != PathNames::File && named != PathNames::ImageFile) return field;
    return walkRoot_.empty() ? stored : walkRoot_;
}

Effects Session::on(const SearchClicked& e) {
    if (closing_ || searchAction() != SearchAction::Search) return {};
    const std::string root = SearchRootFor(e.root, e.storedRoot);
    const bool typed = root == e.root;
    if (typed && (e.named == PathNames::File || e.named == PathNames::ImageFile)) {
        return {ConfirmRead{root}};
    }
    if (typed && e.named == PathNames::Unreadable) {
        return {ShowMessage{e.unreadable, MessageKind::Warning}, LogLine{e.unreadable}};
    }
    activity_ = Activity::Walking;
    walkRoot_ = root;
    walkFolder_.clear();
    stopAsked_ = false;
    filesStatus_.clear();
    front_.reset();
    Effects out;
    if (walkRoot_ != e.root) out.push_back(ShowSearchRoot{walkRoot_});
    out.push_back(ClearList{ListKind::Files});
    out.push_back(LogLine{"Starting scan"});
    out.push_back(StartWalk{walkRoot_, typed && e.named == PathNames::Image});
    return out;
}

Effects Session::on(const StopClicked&) {
    if (activity_ == Activity::Idle) return {};
    // A stopped walk or read of all files says so; a stopped scan reports
    // the rows it kept.
    if (activity_ == Activity::Walking || activity_ == Activity::ReadingAll) stopAsked_ = true;
    return {StopWork{}};
}

Effects Session::on(const BackClicked&) {
    if (closing_ || searchAction() != SearchAction::Back) return {};
    view_ = View::Files;
    front_.reset();
    contentsStatus_.clear();
    findBarOpen_ = false;  // it goes with the rows
    return {ClearList{ListKind::Contents}, ClearList{ListKind::Records}};
}

Effects Session::on(const WalkEnteredFolder& e) {
    if (activity_ == Activity::Walking) walkFolder_ = e.folder;
    return {};
}

Effects Session::on(const WalkFinished& e) {
    if (closing_ || activity_ != Activity::Walking) return {};
    activity_ = Activity::Idle;
    walkFolder_.clear();
    front_.reset();
    Effects out;
    if (e.rootError != 0) {
        // Nothing was walked: the message says why, and no count follows.
        const std::string report = WalkRootReport(walkRoot_, e.rootError);
        filesStatus_ = Str(texts::kNoFilesFound);
        return {ShowMessage{report, MessageKind::Warning}, LogLine{report},
                LogLine{"Scan finished"}};
    }
    if (e.listFull) {
        const std::string report = ListFullReport(e.filesRows);
        out.push_back(ShowMessage{report, MessageKind::ErrorReport});
        out.push_back(LogLine{report});
    }
    // A walk the user stopped is not said to be complete.
    const bool stopped = stopAsked_ && !e.listFull;
    filesStatus_ = stopped ? Str(texts::kSearchStopped) + ": " + FilesFound(e.filesRows)
                           : FilesFound(e.filesRows);
    if (e.problems > 0) {
        filesStatus_ += Str(texts::kImagePartsUnread) + std::to_string(e.problems) +
                        Str(texts::kImagePartsUnreadEnd);
    }
    out.push_back(LogLine{(stopped ? Str(texts::kSearchStopped) : Str("Search Completed")) +
                          " in: " + e.seconds + "  seconds"});
    out.push_back(LogLine{"Checking items found ..."});
    if (e.filesRows == 0) {
        out.push_back(LogLine{"No items found, cannot enabled View File Contents option"});
    } else {
        out.push_back(LogLine{std::to_string(e.filesRows) +
                              " items found, enabling View File Contents option"});
    }
    out.push_back(LogLine{"Scan finished"});
    return out;
}

Effects Session::on(const ExtractRequested& e) {
    if (closing_ || activity_ != Activity::Idle) return {};
    activity_ = Activity::Scanning;
    progress_ = {};
    recordsStatus_.clear();
    contentsFile_ = e.path;
    contentsHeaderHidden_ = true;  // from the first extraction on
    front_.reset();
    Effects out;
    if (view_ == View::Contents) {
        // A file opened over the entries of the last one replaces them.
        findBarOpen_ = false;
        out = {ClearList{ListKind::Contents}, ClearList{ListKind::Records}};
    }
    out.push_back(LogLine{"Extracting contents from: " + e.path +
                          " .... please wait (this may take a few minutes)"});
    out.push_back(StartScan{e.path});
    return out;
}

Effects Session::on(const OpenRequested& e) {
    if (closing_ || activity_ != Activity::Idle) return {};
    switch (e.named) {
        case PathNames::Folder:
        case PathNames::Image: {
            // Searched as if typed into "Search in", from the files view.
            Effects out = view_ == View::Contents ? on(BackClicked{}) : Effects{};
            const std::string root = e.named == PathNames::Folder ? AddBackslash(e.path) : e.path;
            out.push_back(ShowSearchRoot{root});
            for (Effect& effect : on(SearchClicked{root, root, e.named}))
                out.push_back(std::move(effect));
            return out;
        }
        case PathNames::File:
        case PathNames::ImageFile:
            return {ConfirmRead{e.path, e.from}};
        case PathNames::Unreadable:
            return {ShowMessage{e.unreadable, MessageKind::Warning}, LogLine{e.unreadable}};
        case PathNames::Neither:
            break;
    }
    return {ShowMessage{CouldNotLocateText(kTitle, e.path), MessageKind::Warning}};
}

Effects Session::on(const ScanFinished& e) {
    if (closing_ || activity_ != Activity::Scanning) return {};
    activity_ = Activity::Idle;
    front_.reset();
    Effects out;
    const bool ok = e.ok && !e.listFull;
    contentsStatus_ = EntriesFrom(e.contentsRows, contentsFile_);
    if (!ok) contentsStatus_ += texts::kBeforeAnError;
    if (!ok) {
        // The report, then the window ends as after a finished scan with the
        // rows found so far; nothing stays disabled.
        const std::string report = e.listFull ? ListFullReport(e.contentsRows) : e.errorReport;
        out.push_back(ShowMessage{report, MessageKind::ErrorReport});
        out.push_back(LogLine{report});
    } else {
        out.push_back(LogLine{"Contents found: " + std::to_string(e.contentsRows)});
        out.push_back(LogLine{"Scan completed in: " + e.seconds + "  seconds"});
    }
    if (e.contentsRows == 0) {
        view_ = View::Files;
        if (ok) out.push_back(ShowMessage{Str(texts::kNoContentsFound)});
    } else {
        view_ = View::Contents;
        if (ok) out.push_back(ShowMessage{GroupedCount(e.contentsRows) + Str(texts::kItemsFound)});
    }
    return out;
}

Effects Session::on(const TabClicked& e) {
    // The files list shows even when empty (greyed in the contents view);
    // another list needs rows to show.
    if (e.list != ListKind::Files && e.rows == 0) {
        return {ShowMessage{Str(texts::kNothingToShow)}};
    }
    front_ = e.list;
    tabUsed_ = true;
    return {};
}

Effects Session::on(const WindowClosing&) {
    closing_ = true;
    return {StopWork{.wait = true}};
}

Effects Session::on(const FindBarOpened&) {
    findBarOpen_ = true;
    return {};
}

Effects Session::on(const FindBarClosed&) {
    findBarOpen_ = false;
    return {};
}

Effects Session::on(const ReadProgressed& e) {
    if (activity_ == Activity::Scanning || activity_ == Activity::ReadingAll)
        progress_ = {true, e.done, e.total, e.file, e.files, e.records};
    return {};
}

Effects Session::on(const ReadAllRequested& e) {
    if (!canReadAll(e.files)) return {};
    activity_ = Activity::ReadingAll;
    progress_ = {};
    stopAsked_ = false;
    recordsStatus_.clear();
    front_.reset();
    return {ClearList{ListKind::Records},
            LogLine{Str(texts::kLogReadingAll) + std::to_string(e.files)}, StartReadAll{}};
}

Effects Session::on(const ReadAllFinished& e) {
    if (closing_ || activity_ != Activity::ReadingAll) return {};
    activity_ = Activity::Idle;
    progress_ = {};
    Effects out;
    if (e.listFull) {
        const std::string report = ListFullReport(e.records);
        out.push_back(ShowMessage{report, MessageKind::ErrorReport});
        out.push_back(LogLine{report});
    }
    const bool stopped = stopAsked_ && !e.listFull;
    recordsStatus_ = (stopped ? Str(texts::kReadAllStopped) : std::string()) +
                     GroupedCount(e.records) + Str(texts::kRecordsFrom) +
                     GroupedCount(e.filesRead) +
                     Str(e.filesRead == 1 ? texts::kOneFile : texts::kManyFiles);
    if (e.notRead > 0) recordsStatus_ += ", " + GroupedCount(e.notRead) + Str(texts::kFilesNotRead);
    out.push_back(LogLine{recordsStatus_});
    out.push_back(LogLine{Str(texts::kLogReadAllDone) + e.seconds + "  seconds"});
    // The records in front; without any, the files list stays and a message
    // says what came of the read.
    if (e.records > 0) {
        front_ = ListKind::Records;
    } else {
        front_.reset();
        out.push_back(ShowMessage{recordsStatus_});
    }
    return out;
}

}  // namespace tessaly
