/*
 * Drives a Session through scripted user events and checks, after each script, either the window's
 * controls or the effects the last event asks for. Picture flattens the controls into one
 * comparable line, and Describe turns each effect into a short text, so a whole state or an
 * ordered list of effects is compared as plain strings. The named events are shared by all cases.
 * Each case builds a fresh Session, replays its events through handle() and ignores the effects of
 * every event except the one under test. Smaller table tests check single queries: the selected
 * tab, the search root chosen and stored, the find bar, progress, the Search button's action and
 * the file last extracted.
 */
#include "core/app/session.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <string>
#include <vector>

#include "core/search/index_search.h"

namespace tessaly {
namespace {

// Every control of the window in one line, e.g.
//   files shown on | contents hidden header | field on | browse on | Search on |
//   view 1 | status "" | title ""
std::string Picture(const Session& s) {
    // One snapshot of the controls feeds every part of the line, so all parts describe the same
    // state.
    const Controls c = s.controls();
    // Gives the on/off words used for every flag in the picture.
    const auto onOff = [](bool on) { return on ? std::string("on") : std::string("off"); };
    // Renders a list as its visibility and then its enabled state. "headless" is appended only
    // when the header is hidden, so "files shown on" means shown, enabled and with its header.
    const auto list = [&](const char* name, const ListControls& l) {
        std::string out = std::string(name) + (l.visible ? " shown " : " hidden ");
        out += onOff(l.enabled);
        if (!l.headerVisible) out += " headless";
        return out;
    };
    // The order is fixed: files, contents, search field, browse button, the search button's
    // caption and state, the view as its enum's integer, status and title tag. The records list is
    // added only when shown, so pictures of states that never show records stay as short as
    // kFilesView.
    return list("files", c.list(ListKind::Files)) + " | " +
           list("contents", c.list(ListKind::Contents)) + " | field " +
           onOff(c.searchFieldEnabled) + " | browse " + onOff(c.browseEnabled) + " | " +
           std::string(c.searchCaption) + " " + onOff(c.searchEnabled) + " | view " +
           std::to_string(static_cast<int>(s.view())) + " | status \"" + c.status +
           "\" | title \"" + std::string(c.titleTag) + "\"" +
           (c.list(ListKind::Records).visible ? " | records shown" : "");
}

// Turns each effect into one text, kept in the order handle() returned them, so a case's expected
// list checks both which effects come and their order.
std::vector<std::string> Describe(const Effects& effects) {
    std::vector<std::string> out;
    for (const Effect& effect : effects) {
        // The generic lambda tests the alternative's type with if constexpr and returns from the
        // one matching branch; e.g. a StartScan whose path is /evidence/index.dat gives "scan
        // /evidence/index.dat".
        out.push_back(std::visit(
            [](const auto& e) -> std::string {
                using T = std::decay_t<decltype(e)>;
                // The cases expect this when the field must show a root other than the one typed,
                // as when a short root gives way to the stored one.
                if constexpr (std::is_same_v<T, ShowSearchRoot>) return "search in " + e.root;
                if constexpr (std::is_same_v<T, StartWalk>)
                    return (e.image ? "walk image " : "walk ") + e.root;
                if constexpr (std::is_same_v<T, StartScan>) return "scan " + e.path;
                if constexpr (std::is_same_v<T, StartReadAll>) return "read all";
                if constexpr (std::is_same_v<T, ConfirmRead>) return "confirm " + e.path;
                // A set wait flag is what closing the window during a job asks for ("stop, wait");
                // the Stop button asks for a plain "stop".
                if constexpr (std::is_same_v<T, StopWork>) return e.wait ? "stop, wait" : "stop";
                // Any list other than files or contents prints as "clear records", so the three
                // kinds stay distinct in the expected lists.
                if constexpr (std::is_same_v<T, ClearList>)
                    return e.list == ListKind::Files      ? "clear files"
                           : e.list == ListKind::Contents ? "clear contents"
                                                          : "clear records";
                if constexpr (std::is_same_v<T, LogLine>) return "log " + e.text;
                // Information prints as "info", Warning as "warn" and every other kind as
                // "report"; scan failures and full lists come out as "report" in the cases below.
                if constexpr (std::is_same_v<T, ShowMessage>)
                    return (e.kind == MessageKind::Information ? "info "
                            : e.kind == MessageKind::Warning   ? "warn "
                                                               : "report ") +
                           e.text;
            },
            effect));
    }
    return out;
}

// The events of a user's session, by name.
const Event kSearch = SearchClicked{"/evidence", "/stored"};
// A folder the walk entered; while walking it shows as "Searching: /evidence/Users/" on the status
// line.
const Event kInFolder = WalkEnteredFolder{"/evidence/Users/"};
// Two rows found, with the elapsed time as text. The time reaches the log untouched ("Search
// Completed in: 0.25  seconds"), and the count gives the status "2 files found".
const Event kWalkEnd = WalkFinished{2, "0.25"};
// Reading a file picked in the files list. The same path read at start-up (kStartUpScan) gives the
// same scanning picture; either is refused while a walk runs.
const Event kView = ExtractRequested{"/evidence/index.dat", ExtractFrom::FilesList};
const Event kStartUpScan = ExtractRequested{"/evidence/index.dat", ExtractFrom::StartUp};
// The fields are the count, whether the scan succeeded, its error text and the elapsed time. Four
// entries without error switch to the contents view (view 2) with "4 entries extracted from ...".
const Event kFound4 = ScanFinished{4, true, "", "0.10"};
// Zero entries, though successful, leave the files view in front with an empty status and the
// information "No contents found".
const Event kFoundNone = ScanFinished{0, true, "", "0.10"};
// A failure after 3 entries keeps those rows in view 2 with "... before an error" and reports the
// error text verbatim, with no count message after it.
const Event kFailedWith3 = ScanFinished{3, false, "Error: 5 Input/output error Tessaly", "0.10"};
// Back is honoured only in the contents view; in the files view it asks for nothing.
const Event kBack = BackClicked{};
// A list that took no more rows at 3, whatever the job's own outcome.
const Event kFilesFullAt3 = WalkFinished{3, "0.25", /*listFull=*/true};
// For a scan, a full list is treated as a failure even though the job itself succeeded.
const Event kContentsFullAt3 = ScanFinished{3, true, "", "0.10", /*listFull=*/true};
// When the scan also failed, the full-list report replaces the scan's own error text.
const Event kFailedAndFullAt3 =
    ScanFinished{3, false, "Error: 5 Input/output error Tessaly", "0.10", /*listFull=*/true};
// The full-list text for 3 rows. The cases expect it both as a reported message and as a log line,
// for walks, scans and read all alike.
const std::string kFullAt3 =
    "Error: 12 Cannot allocate memory Tessaly\r\n\r\nThe list stops at 3 rows: more would not "
    "fit safely in this computer's memory. The rows found so far are kept.";
// A tab and the row count of its list. A count of zero, as in kEmptyContentsTab, leaves the lists
// as they are and, at rest, asks for the information "There's nothing to show you ...".
const Event kFilesTab = TabClicked{ListKind::Files, 2};
const Event kContentsTab = TabClicked{ListKind::Contents, 4};
const Event kEmptyContentsTab = TabClicked{ListKind::Contents, 0};
const Event kRecordsTab = TabClicked{ListKind::Records, 3};
const Event kEmptyRecordsTab = TabClicked{ListKind::Records, 0};
// Read all over the 2 files found: 5 records from both, one of them not
// read.
const Event kReadAll = ReadAllRequested{2};
// Records read, files read, files not read, then the elapsed time. This gives "5 records from 2
// files, 1 not read" in the status and log, and brings the records to the front.
const Event kReadAllEnd = ReadAllFinished{5, 2, 1, "0.30"};
// No records: the files stay in front with their old status "2 files found", and the summary is
// also shown as information.
const Event kReadAllNone = ReadAllFinished{0, 2, 2, "0.30"};
// A full list after 3 records from 1 file with none unread. The log then drops the "not read" part
// and uses the singular "file".
const Event kReadAllFull = ReadAllFinished{3, 1, 0, "0.30", /*listFull=*/true};

// Picture of the files view at rest: the start state, and also the state after an empty contents
// tab.
constexpr const char* kFilesView =
    "files shown on | contents hidden on | field on | browse on | Search on | view 1 | "
    "status \"\" | title \"\"";

// The controls in every state the window passes through.
struct ControlsCase {
    // Test name suffix, also returned by the suite's name generator, so it may hold only letters,
    // digits and underscores, as gtest requires.
    std::string name;
    // Replayed in order on a fresh Session.
    std::vector<Event> events;
    // Expected Picture() line after the last event.
    std::string picture;
};

// gtest finds this overload by argument-dependent lookup, so a failure prints just the case name
// instead of the struct's bytes.
void PrintTo(const ControlsCase& c, std::ostream* os) { *os << c.name; }

// Empty fixture; each parameter carries everything a case needs.
class WindowControls : public ::testing::TestWithParam<ControlsCase> {};

// Only the final picture is checked, so a case may pass through any states on the way.
TEST_P(WindowControls, FollowTheEvents) {
    Session s;
    // The effects each event asks for are discarded; only the controls left afterwards matter
    // here.
    for (const Event& e : GetParam().events) (void)s.handle(e);
    EXPECT_EQ(Picture(s), GetParam().picture);
}

// Some traced outcomes: 1089 entries show as "1,089"; a stopped walk prefixes "Search stopped: ",
// and the next search drops that prefix. The contents header, once hidden by a scan, stays hidden
// ("headless") after Back or after an empty result.
INSTANTIATE_TEST_SUITE_P(
    Session, WindowControls,
    ::testing::Values(
        ControlsCase{"AtStart", {}, kFilesView},
        // The walk: the search row is off, the button stops, the status line
        // names the folder walked; the end gives the files view back.
        ControlsCase{"Walking",
                     {kSearch},
                     "files shown off | contents hidden on | field off | browse off | Stop on | "
                     "view 1 | status \"\" | title \"\""},
        ControlsCase{"WalkingInAFolder",
                     {kSearch, kInFolder},
                     "files shown off | contents hidden on | field off | browse off | Stop on | "
                     "view 1 | status \"Searching: /evidence/Users/\" | title \"\""},
        ControlsCase{"WalkEnded",
                     {kSearch, kInFolder, kWalkEnd},
                     "files shown on | contents hidden on | field on | browse on | Search on | "
                     "view 1 | status \"2 files found\" | title \"\""},
        // A stopped walk says so; the next search starts afresh.
        ControlsCase{"WalkStopped",
                     {kSearch, StopClicked{}, kWalkEnd},
                     "files shown on | contents hidden on | field on | browse on | Search on | "
                     "view 1 | status \"Search stopped: 2 files found\" | title \"\""},
        ControlsCase{"SearchAfterAStoppedWalk",
                     {kSearch, StopClicked{}, kWalkEnd, kSearch, WalkFinished{1, "0.25"}},
                     "files shown on | contents hidden on | field on | browse on | Search on | "
                     "view 1 | status \"1 file found\" | title \"\""},
        ControlsCase{"WalkOfAMissingRoot",
                     {kSearch, WalkFinished{0, "0.00", false, ENOENT}},
                     "files shown on | contents hidden on | field on | browse on | Search on | "
                     "view 1 | status \"No files found\" | title \"\""},
        ControlsCase{"ContentsTabWhileWalkingShowsNothingNew",
                     {kSearch, kEmptyContentsTab},
                     "files shown off | contents hidden on | field off | browse off | Stop on | "
                     "view 1 | status \"\" | title \"\""},
        // The scan: the contents list stands over the files list, its header
        // gone for good; the Search button stops the read.
        ControlsCase{"ScanningFromTheFilesList",
                     {kSearch, kWalkEnd, kView},
                     "files shown off | contents shown on headless | field off | browse off | "
                     "Stop on | view 1 | status \"Extracting contents.... please wait (this "
                     "may take a few minutes)\" | title \"\""},
        ControlsCase{"ScanningAtStartUp",
                     {kStartUpScan},
                     "files shown off | contents shown on headless | field off | browse off | "
                     "Stop on | view 1 | status \"Extracting contents.... please wait (this "
                     "may take a few minutes)\" | title \"\""},
        ControlsCase{"ScanFoundEntries",
                     {kView, kFound4},
                     "files hidden off | contents shown on headless | field off | browse off | "
                     "<< Back on | view 2 | status \"4 entries extracted from "
                     "/evidence/index.dat\" | title \"\""},
        ControlsCase{"ScanFoundThousands",
                     {kView, ScanFinished{1089, true, "", "0.10"}},
                     "files hidden off | contents shown on headless | field off | browse off | "
                     "<< Back on | view 2 | status \"1,089 entries extracted from "
                     "/evidence/index.dat\" | title \"\""},
        ControlsCase{"ScanFailedAfterSomeEntries",
                     {kView, kFailedWith3},
                     "files hidden off | contents shown on headless | field off | browse off | "
                     "<< Back on | view 2 | status \"3 entries extracted from /evidence/index.dat "
                     "before an error\" | title \"\""},
        ControlsCase{"ScanEndedWithAFullList",
                     {kView, kContentsFullAt3},
                     "files hidden off | contents shown on headless | field off | browse off | "
                     "<< Back on | view 2 | status \"3 entries extracted from /evidence/index.dat "
                     "before an error\" | title \"\""},
        // Parts of an image the walk could not read are counted on the
        // status line (each was logged with its reason).
        ControlsCase{"ImageWalkEndedWithProblems",
                     {SearchClicked{"/evidence/disk.E01", "/stored", PathNames::Image},
                      WalkFinished{2, "0.25", false, 0, 1}},
                     "files shown on | contents hidden on | field on | browse on | Search on | "
                     "view 1 | status \"2 files found; parts of the image not read: 1 (see the "
                     "log)\" | title \"\""},
        ControlsCase{"WalkEndedWithAFullList",
                     {kSearch, kInFolder, kFilesFullAt3},
                     "files shown on | contents hidden on | field on | browse on | Search on | "
                     "view 1 | status \"3 files found\" | title \"\""},
        ControlsCase{"ScanFoundNothing",
                     {kView, kFoundNone},
                     "files shown on | contents hidden on headless | field on | browse on | "
                     "Search on | view 1 | status \"\" | title \"\""},
        ControlsCase{"BackFromTheContents",
                     {kView, kFound4, kBack},
                     "files shown on | contents hidden on headless | field on | browse on | "
                     "Search on | view 1 | status \"\" | title \"\""},
        // The tabs swap the lists and the title's tag, nothing else.
        ControlsCase{"FilesTabInTheContentsView",
                     {kView, kFound4, kFilesTab},
                     "files shown off | contents hidden on headless | field off | browse off | "
                     "<< Back on | view 2 | status \"\" | title \" [ Files ]\""},
        ControlsCase{"ContentsTabAfterTheFilesTab",
                     {kView, kFound4, kFilesTab, kContentsTab},
                     "files hidden off | contents shown on headless | field off | browse off | "
                     "<< Back on | view 2 | status \"4 entries extracted from "
                     "/evidence/index.dat\" | title \" [ Contents ]\""},
        // The title names the tab shown, also after Back.
        ControlsCase{"BackNamesTheFilesTab",
                     {kView, kFound4, kContentsTab, kBack},
                     "files shown on | contents hidden on headless | field on | browse on | "
                     "Search on | view 1 | status \"\" | title \" [ Files ]\""},
        ControlsCase{"EmptyContentsTabChangesNothing", {kEmptyContentsTab}, kFilesView},
        // The records stand alone in front, with their own tag; the commands
        // of the contents view stay.
        ControlsCase{"RecordsTabAfterAScan",
                     {kView, kFound4, kRecordsTab},
                     "files hidden off | contents hidden on headless | field off | browse off | "
                     "<< Back on | view 2 | status \"4 entries extracted from "
                     "/evidence/index.dat\" | title \" [ Records ]\" | records shown"},
        ControlsCase{"ContentsTabAfterTheRecordsTab",
                     {kView, kFound4, kRecordsTab, kContentsTab},
                     "files hidden off | contents shown on headless | field off | browse off | "
                     "<< Back on | view 2 | status \"4 entries extracted from "
                     "/evidence/index.dat\" | title \" [ Contents ]\""},
        ControlsCase{"BackFromTheRecords",
                     {kView, kFound4, kRecordsTab, kBack},
                     "files shown on | contents hidden on headless | field on | browse on | "
                     "Search on | view 1 | status \"\" | title \" [ Files ]\""},
        ControlsCase{"FilesTabDuringAScan",
                     {kView, kFilesTab},
                     "files shown off | contents hidden on headless | field off | browse off | "
                     "Stop on | view 1 | status \"Extracting contents.... please wait (this "
                     "may take a few minutes)\" | title \" [ Files ]\""},
        // Read all: the files list stays, greyed, while the files are read;
        // their records come to the front with how the read went.
        ControlsCase{"ReadingAll",
                     {kSearch, kWalkEnd, kReadAll, ReadProgressed{0, 0, 1, 2, 1234}},
                     "files shown off | contents hidden on | field off | browse off | Stop on | "
                     "view 1 | status \"Reading file 1 of 2: 1,234 records\" | title \"\""},
        ControlsCase{"ReadAllEnded",
                     {kSearch, kWalkEnd, kReadAll, kReadAllEnd},
                     "files hidden on | contents hidden on | field on | browse on | Search on | "
                     "view 1 | status \"5 records from 2 files, 1 not read\" | title \"\" | "
                     "records shown"},
        ControlsCase{"ReadAllStopped",
                     {kSearch, kWalkEnd, kReadAll, StopClicked{}, kReadAllEnd},
                     "files hidden on | contents hidden on | field on | browse on | Search on | "
                     "view 1 | status \"Read all stopped: 5 records from 2 files, 1 not read\" "
                     "| title \"\" | records shown"},
        ControlsCase{"ReadAllOfNoRecordsLeavesTheFiles",
                     {kSearch, kWalkEnd, kReadAll, kReadAllNone},
                     "files shown on | contents hidden on | field on | browse on | Search on | "
                     "view 1 | status \"2 files found\" | title \"\""},
        // A file read afterwards has the records tab say its own read.
        ControlsCase{
            "FileReadAfterReadAll",
            {kSearch, kWalkEnd, kReadAll, kReadAllEnd, kFilesTab, kView, kFound4, kRecordsTab},
            "files hidden off | contents hidden on headless | field off | browse off | "
            "<< Back on | view 2 | status \"4 entries extracted from "
            "/evidence/index.dat\" | title \" [ Records ]\" | records shown"},
        // A scan that ends with the Files tab in front shows its entries.
        ControlsCase{"ScanEndsWithTheFilesTabInFront",
                     {kView, kFilesTab, kFound4},
                     "files hidden off | contents shown on headless | field off | browse off | "
                     "<< Back on | view 2 | status \"4 entries extracted from "
                     "/evidence/index.dat\" | title \" [ Contents ]\""}),
    [](const auto& p) { return p.param.name; });

// What each event asks of the window, in order.
struct EffectsCase {
    // Test name suffix, returned by the suite's name generator.
    std::string name;
    // Events that set up the state; their effects are ignored.
    std::vector<Event> before;
    // The one event whose effects are compared.
    Event event;
    // Expected Describe() texts, in order.
    std::vector<std::string> effects;
};

// Prints only the case name in failure output.
void PrintTo(const EffectsCase& c, std::ostream* os) { *os << c.name; }

class WindowEffects : public ::testing::TestWithParam<EffectsCase> {};

// Mirrors FollowTheEvents but checks effects rather than controls.
TEST_P(WindowEffects, AreAskedInOrder) {
    Session s;
    for (const Event& e : GetParam().before) (void)s.handle(e);
    // Only the effects returned by this last handle() call are described and compared, so both
    // their order and their count must match.
    EXPECT_EQ(Describe(s.handle(GetParam().event)), GetParam().effects);
}

// Some traced outcomes: a search clears the files, logs "Starting scan", then walks; a short root
// first asks for "search in /stored". The expected roots for opened folders are built with
// AddBackslash, so they follow its result on each platform. Walk errors map ENOENT to "does not
// exist", ENOTDIR to "is not a folder" and EACCES to "cannot be searched: Permission denied". A
// single entry still reads "1 items found". Events that do not fit the state ask for nothing.
INSTANTIATE_TEST_SUITE_P(
    Session, WindowEffects,
    ::testing::Values(
        EffectsCase{"Search", {}, kSearch, {"clear files", "log Starting scan", "walk /evidence"}},
        // A root too short to name a folder gives way to the stored one,
        // which "Search in" then shows.
        EffectsCase{"SearchWithAShortRoot",
                    {},
                    SearchClicked{"ab", "/stored"},
                    {"search in /stored", "clear files", "log Starting scan", "walk /stored"}},
        // A file typed into "Search in" is read after the warning; anything
        // else that is not a folder is left to the walk, which says why.
        EffectsCase{"SearchInAFile",
                    {},
                    SearchClicked{"/evidence/index.dat", "/stored", PathNames::File},
                    {"confirm /evidence/index.dat"}},
        EffectsCase{"SearchInNeitherFileNorFolder",
                    {},
                    SearchClicked{"/evidence/gone", "/stored", PathNames::Neither},
                    {"clear files", "log Starting scan", "walk /evidence/gone"}},
        // A disk image typed into "Search in" is walked as an image; a file
        // inside one (an evidence path) is read as a file is; an image that
        // cannot be read is said with its reason, nothing walked.
        EffectsCase{"SearchInAnImage",
                    {},
                    SearchClicked{"/evidence/disk.E01", "/stored", PathNames::Image},
                    {"clear files", "log Starting scan", "walk image /evidence/disk.E01"}},
        EffectsCase{
            "SearchInAFileInsideAnImage",
            {},
            SearchClicked{"/evidence/disk.E01#p1/a/index.dat", "/stored", PathNames::ImageFile},
            {"confirm /evidence/disk.E01#p1/a/index.dat"}},
        EffectsCase{"SearchInAnUnreadableImage",
                    {},
                    SearchClicked{"/evidence/disk.E01", "/stored", PathNames::Unreadable,
                                  "/evidence/disk.E01: segment 2 is missing"},
                    {"warn /evidence/disk.E01: segment 2 is missing",
                     "log /evidence/disk.E01: segment 2 is missing"}},
        EffectsCase{"SearchInAShortImageNameWalksTheStoredRoot",
                    {},
                    SearchClicked{"ab", "/stored", PathNames::Image},
                    {"search in /stored", "clear files", "log Starting scan", "walk /stored"}},
        EffectsCase{"SearchInAShortFileNameWalksTheStoredRoot",
                    {},
                    SearchClicked{"ab", "/stored", PathNames::File},
                    {"search in /stored", "clear files", "log Starting scan", "walk /stored"}},
        // A path opened (dialog, drop, command line): a folder is searched,
        // from the files view; a file is read after the warning.
        EffectsCase{"OpenAFolder",
                    {},
                    OpenRequested{"/evidence", PathNames::Folder},
                    {"search in " + AddBackslash("/evidence"), "clear files", "log Starting scan",
                     "walk " + AddBackslash("/evidence")}},
        EffectsCase{"OpenAFolderOverTheContents",
                    {kView, kFound4},
                    OpenRequested{"/evidence/", PathNames::Folder},
                    // The folder ends in this system's separator (Windows: "/evidence/\\").
                    {"clear contents", "clear records", "search in " + AddBackslash("/evidence/"),
                     "clear files", "log Starting scan", "walk " + AddBackslash("/evidence/")}},
        EffectsCase{"OpenAFile",
                    {kView, kFound4},
                    OpenRequested{"/evidence/other.dat", PathNames::File},
                    {"confirm /evidence/other.dat"}},
        // An image opened is searched as typed, from the files view; a file
        // inside one is read after the warning.
        EffectsCase{"OpenAnImageOverTheContents",
                    {kView, kFound4},
                    OpenRequested{"/evidence/disk.img", PathNames::Image},
                    {"clear contents", "clear records", "search in /evidence/disk.img",
                     "clear files", "log Starting scan", "walk image /evidence/disk.img"}},
        EffectsCase{"OpenAFileInsideAnImage",
                    {},
                    OpenRequested{"/evidence/disk.img#/a/index.dat", PathNames::ImageFile},
                    {"confirm /evidence/disk.img#/a/index.dat"}},
        EffectsCase{"OpenAnUnreadableImage",
                    {},
                    OpenRequested{"/evidence/disk.img#p3/a", PathNames::Unreadable,
                                  ExtractFrom::Opened, "no partition 3"},
                    {"warn no partition 3", "log no partition 3"}},
        EffectsCase{"OpenNeither",
                    {},
                    OpenRequested{"/evidence/gone", PathNames::Neither},
                    {"warn Tessaly could not locate [ /evidence/gone ]\r\n\r\nPlease verify "
                     "the file exists and try again."}},
        EffectsCase{"OpenDuringAWalk", {kSearch}, OpenRequested{"/x", PathNames::File}, {}},
        EffectsCase{
            "OpenAfterClosing", {WindowClosing{}}, OpenRequested{"/x", PathNames::File}, {}},
        // A file read over the entries of another replaces them.
        EffectsCase{"ExtractOverTheContents",
                    {kView, kFound4},
                    ExtractRequested{"/evidence/other.dat", ExtractFrom::Opened},
                    {"clear contents", "clear records",
                     "log Extracting contents from: /evidence/other.dat .... please wait (this "
                     "may take a few minutes)",
                     "scan /evidence/other.dat"}},
        EffectsCase{"Stop", {kSearch}, StopClicked{}, {"stop"}},
        EffectsCase{
            "WalkEndWithRows",
            {kSearch},
            WalkFinished{12, "1.50"},
            {"log Search Completed in: 1.50  seconds", "log Checking items found ...",
             "log 12 items found, enabling View File Contents option", "log Scan finished"}},
        EffectsCase{
            "WalkEndWithoutRows",
            {kSearch},
            WalkFinished{0, "0.00"},
            {"log Search Completed in: 0.00  seconds", "log Checking items found ...",
             "log No items found, cannot enabled View File Contents option", "log Scan finished"}},
        EffectsCase{"WalkStopped",
                    {kSearch, StopClicked{}},
                    WalkFinished{5, "0.75"},
                    {"log Search stopped in: 0.75  seconds", "log Checking items found ...",
                     "log 5 items found, enabling View File Contents option", "log Scan finished"}},
        // A root the walk could not open is said in a message box, with the
        // reason, and no count follows.
        EffectsCase{"WalkOfAMissingRoot",
                    {kSearch},
                    WalkFinished{0, "0.00", false, ENOENT},
                    {"warn The folder /evidence does not exist.\r\n\r\nNothing was searched.",
                     "log The folder /evidence does not exist.\r\n\r\nNothing was searched.",
                     "log Scan finished"}},
        EffectsCase{"WalkOfARootThatIsAFile",
                    {kSearch},
                    WalkFinished{0, "0.00", false, ENOTDIR},
                    {"warn The folder /evidence is not a folder.\r\n\r\nNothing was searched.",
                     "log The folder /evidence is not a folder.\r\n\r\nNothing was searched.",
                     "log Scan finished"}},
        EffectsCase{"WalkOfAnUnreadableRoot",
                    {kSearch},
                    WalkFinished{0, "0.00", false, EACCES},
                    {"warn The folder /evidence cannot be searched: Permission denied\r\n\r\n"
                     "Nothing was searched.",
                     "log The folder /evidence cannot be searched: Permission denied\r\n\r\n"
                     "Nothing was searched.",
                     "log Scan finished"}},
        // A full list is reported before the usual end of the walk.
        EffectsCase{"WalkEndWithAFullList",
                    {kSearch},
                    kFilesFullAt3,
                    {"report " + kFullAt3, "log " + kFullAt3,
                     "log Search Completed in: 0.25  seconds", "log Checking items found ...",
                     "log 3 items found, enabling View File Contents option", "log Scan finished"}},
        EffectsCase{"Extract",
                    {},
                    kView,
                    {"log Extracting contents from: /evidence/index.dat .... please wait (this "
                     "may take a few minutes)",
                     "scan /evidence/index.dat"}},
        EffectsCase{"ScanFoundEntries",
                    {kView},
                    kFound4,
                    {"log Contents found: 4", "log Scan completed in: 0.10  seconds",
                     "info 4 items found"}},
        // Counts in the window are grouped as everywhere in it; the log keeps
        // its plain numbers.
        EffectsCase{"ScanFoundThousands",
                    {kView},
                    ScanFinished{1089, true, "", "0.10"},
                    {"log Contents found: 1089", "log Scan completed in: 0.10  seconds",
                     "info 1,089 items found"}},
        EffectsCase{"ScanFoundOneEntry",
                    {kView},
                    ScanFinished{1, true, "", "0.10"},
                    {"log Contents found: 1", "log Scan completed in: 0.10  seconds",
                     "info 1 items found"}},
        EffectsCase{"ScanFoundNothing",
                    {kView},
                    kFoundNone,
                    {"log Contents found: 0", "log Scan completed in: 0.10  seconds",
                     "info No contents found"}},
        // A failure is reported and logged; no count follows it.
        EffectsCase{"ScanFailedAfterSomeEntries",
                    {kView},
                    kFailedWith3,
                    {"report Error: 5 Input/output error Tessaly",
                     "log Error: 5 Input/output error Tessaly"}},
        EffectsCase{"ScanFailedAtOnce",
                    {kView},
                    ScanFinished{0, false, "Error: 2 No such file or directory Tessaly", "0.00"},
                    {"report Error: 2 No such file or directory Tessaly",
                     "log Error: 2 No such file or directory Tessaly"}},
        // A full list ends the scan as a failure, its report in place of
        // the scan's own.
        EffectsCase{"ScanEndWithAFullList",
                    {kView},
                    kContentsFullAt3,
                    {"report " + kFullAt3, "log " + kFullAt3}},
        EffectsCase{"ScanFailedWithAFullList",
                    {kView},
                    kFailedAndFullAt3,
                    {"report " + kFullAt3, "log " + kFullAt3}},
        EffectsCase{"Back", {kView, kFound4}, kBack, {"clear contents", "clear records"}},
        EffectsCase{"EmptyRecordsTab",
                    {kView, kFound4},
                    kEmptyRecordsTab,
                    {"info There's nothing to show you ..."}},
        EffectsCase{
            "EmptyContentsTab", {}, kEmptyContentsTab, {"info There's nothing to show you ..."}},
        EffectsCase{"ContentsTab", {kView, kFound4}, kContentsTab, {}},
        EffectsCase{"ClosingDuringAWalk", {kSearch}, WindowClosing{}, {"stop, wait"}},
        // One job at a time: while one runs, nothing starts another.
        EffectsCase{"SearchDuringAWalk", {kSearch}, SearchClicked{"/other", "/stored"}, {}},
        EffectsCase{
            "SearchDuringAStartUpScan", {kStartUpScan}, SearchClicked{"/other", "/stored"}, {}},
        // The Search button stops a long read as it stops a walk.
        EffectsCase{"StopDuringAScan", {kView}, StopClicked{}, {"stop"}},
        EffectsCase{"ExtractDuringAWalk", {kSearch}, kView, {}},
        EffectsCase{"ExtractDuringAScan", {kView}, kView, {}},
        // Clicks that do not fit the state.
        EffectsCase{"StopWhileIdle", {}, StopClicked{}, {}},
        EffectsCase{"BackInTheFilesView", {}, kBack, {}},
        EffectsCase{"SearchInTheContentsView", {kView, kFound4}, kSearch, {}},
        EffectsCase{"WalkEndWithoutAWalk", {}, kWalkEnd, {}},
        EffectsCase{"ScanEndWithoutAScan", {kSearch}, kFound4, {}},
        EffectsCase{"ReadAll",
                    {kSearch, kWalkEnd},
                    kReadAll,
                    {"clear records", "log Reading all files found: 2", "read all"}},
        EffectsCase{
            "ReadAllEnd",
            {kSearch, kWalkEnd, kReadAll},
            kReadAllEnd,
            {"log 5 records from 2 files, 1 not read", "log Read all finished in: 0.30  seconds"}},
        EffectsCase{
            "ReadAllOfNoRecords",
            {kSearch, kWalkEnd, kReadAll},
            kReadAllNone,
            {"log 0 records from 2 files, 2 not read", "log Read all finished in: 0.30  seconds",
             "info 0 records from 2 files, 2 not read"}},
        EffectsCase{"ReadAllWithAFullList",
                    {kSearch, kWalkEnd, kReadAll},
                    kReadAllFull,
                    {"report " + kFullAt3, "log " + kFullAt3, "log 3 records from 1 file",
                     "log Read all finished in: 0.30  seconds"}},
        EffectsCase{"StopDuringReadAll", {kSearch, kWalkEnd, kReadAll}, StopClicked{}, {"stop"}},
        // Read all only from the files view at rest, with files found.
        EffectsCase{"ReadAllWithoutFiles", {}, ReadAllRequested{0}, {}},
        EffectsCase{"ReadAllDuringAWalk", {kSearch}, kReadAll, {}},
        EffectsCase{"ReadAllInTheContentsView", {kSearch, kWalkEnd, kView, kFound4}, kReadAll, {}},
        EffectsCase{"ReadAllDuringReadAll", {kSearch, kWalkEnd, kReadAll}, kReadAll, {}},
        EffectsCase{"ReadAllEndWithoutOne", {kSearch, kWalkEnd}, kReadAllEnd, {}},
        EffectsCase{"ReadAllEndAfterClosing",
                    {kSearch, kWalkEnd, kReadAll, WindowClosing{}},
                    kReadAllEnd,
                    {}},
        // After the window began closing, the end of its job changes nothing.
        EffectsCase{"WalkEndAfterClosing", {kSearch, WindowClosing{}}, kWalkEnd, {}},
        EffectsCase{"ScanEndAfterClosing", {kView, WindowClosing{}}, kFound4, {}}),
    [](const auto& p) { return p.param.name; });

// The tab drawn as selected is that of the list in front.
TEST(Session, SelectedTabIsTheListInFront) {
    // Each row holds a label for failures, the events to replay and the tab expected to be drawn
    // selected. Scanning selects Contents before any result; an empty scan returns to Files.
    const struct {
        const char* name;
        std::vector<Event> events;
        ListKind tab;
    } cases[] = {
        {"at start", {}, ListKind::Files},
        {"walking", {kSearch}, ListKind::Files},
        {"scanning", {kView}, ListKind::Contents},
        {"contents view", {kView, kFound4}, ListKind::Contents},
        {"files tab in the contents view", {kView, kFound4, kFilesTab}, ListKind::Files},
        {"back", {kView, kFound4, kBack}, ListKind::Files},
        {"scan found nothing", {kView, kFoundNone}, ListKind::Files},
    };
    // A fresh Session per row keeps state from leaking between rows; the label is streamed into
    // the failure message.
    for (const auto& c : cases) {
        Session s;
        for (const Event& e : c.events) (void)s.handle(e);
        EXPECT_EQ(s.controls().selectedTab, c.tab) << c.name;
    }
}

// SearchRootFor keeps a typed root of three or more characters and otherwise returns the stored
// one. So "", "ab" and "C:" give "/stored", while "abc" stays as typed.
TEST(Session, ShortSearchRootsGiveWayToTheStoredOne) {
    // typed is what the field holds; walked is the root expected back.
    const struct {
        std::string_view typed;
        std::string_view walked;
    } cases[] = {
        {"", "/stored"},
        {"ab", "/stored"},
        {"C:", "/stored"},
        {"abc", "abc"},
        {"/evidence", "/evidence"},
        // Characters, not bytes: two letters of three and four bytes.
        {"\xC3\xA9\xE2\x82\xAC", "/stored"},
        {"a\xF0\x9F\x98\x80", "/stored"},
        {"ab\xE2\x82\xAC", "ab\xE2\x82\xAC"},
        // A byte that begins no character counts as one.
        {"\xFF\xFE\xFD", "\xFF\xFE\xFD"},
    };
    // typed is streamed on failure to tell the rows apart.
    for (const auto& c : cases) {
        EXPECT_EQ(SearchRootFor(c.typed, "/stored"), c.walked) << c.typed;
    }
    // The system's root folder is short but whole.
    EXPECT_EQ(SearchRootFor(DefaultSearchRoot(), "/stored"), DefaultSearchRoot());
}

// The window stores the folder searched when it closes: a file typed into
// "Search in" (read, not walked) would otherwise come back there at the next
// start.
TEST(Session, StoresTheFolderSearchedAsTheSearchRoot) {
    // Each row gives the field's text, what it names and the expected result. A folder, or a path
    // naming nothing known, is stored as typed. A file is replaced by the last root actually
    // walked, or by the fallback before any walk.
    const struct {
        const char* name;
        std::vector<Event> events;
        std::string field;
        // named is passed in rather than found by the Session, so each row states what the field
        // names.
        PathNames named;
        std::string stored;
    } cases[] = {
        {"a folder typed", {}, "/evidence/", PathNames::Folder, "/evidence/"},
        {"a folder searched", {kSearch, kWalkEnd}, "/evidence", PathNames::Folder, "/evidence"},
        {"a file before any search", {}, "/evidence/index.dat", PathNames::File, "/stored"},
        {"a file after a search",
         {kSearch, kWalkEnd, SearchClicked{"/evidence/index.dat", "/stored", PathNames::File}},
         "/evidence/index.dat",
         PathNames::File,
         "/evidence"},
        {"a file after a folder opened",
         {OpenRequested{"/cases", PathNames::Folder}, kWalkEnd},
         "/cases/index.dat",
         PathNames::File,
         AddBackslash("/cases")},
        {"a file after a short root gave way",
         {SearchClicked{"ab", "/stored"}, kWalkEnd},
         "/evidence/index.dat",
         PathNames::File,
         "/stored"},
        {"a file opened while reading one",
         {kSearch, kWalkEnd, OpenRequested{"/other/index.dat", PathNames::File}, kView},
         "/other/index.dat",
         PathNames::File,
         "/evidence"},
        // What names nothing the window can tell stays as typed, as the
        // designed close stores it: a folder gone, a path inside a disk image.
        {"a missing folder", {kSearch, kWalkEnd}, "/gone/", PathNames::Neither, "/gone/"},
        {"an image path",
         {kSearch, kWalkEnd},
         "/cases/disk.E01#p1/Users/",
         PathNames::Neither,
         "/cases/disk.E01#p1/Users/"},
    };
    // "/stored" is the fallback for rows in which nothing was walked.
    for (const auto& c : cases) {
        Session s;
        for (const Event& e : c.events) (void)s.handle(e);
        // Opening or reading a file changes nothing here: "a file opened while reading one" still
        // stores the earlier walked "/evidence".
        EXPECT_EQ(s.searchRootToStore(c.field, c.named, "/stored"), c.stored) << c.name;
    }
}

// The find bar under the contents list: open until closed or until its rows
// go, shown only while the list is.
TEST(Session, FindBarFollowsTheContentsList) {
    // Each row holds the expected open and visible flags. The records tab hides the bar but keeps
    // it open, while Back or a new read over the rows closes it.
    const struct {
        const char* name;
        std::vector<Event> events;
        bool open;
        bool visible;
    } cases[] = {
        {"at start", {}, false, false},
        {"opened", {kView, kFound4, FindBarOpened{}}, true, true},
        {"behind the records", {kView, kFound4, FindBarOpened{}, kRecordsTab}, true, false},
        {"back in front", {kView, kFound4, FindBarOpened{}, kRecordsTab, kContentsTab}, true, true},
        {"closed", {kView, kFound4, FindBarOpened{}, FindBarClosed{}}, false, false},
        {"gone with its rows", {kView, kFound4, FindBarOpened{}, kBack}, false, false},
        {"gone with a file read over them", {kView, kFound4, FindBarOpened{}, kView}, false, false},
    };
    // A fresh Session per row; both flags are checked under the row's label.
    for (const auto& c : cases) {
        Session s;
        for (const Event& e : c.events) (void)s.handle(e);
        EXPECT_EQ(s.controls().findBarOpen, c.open) << c.name;
        EXPECT_EQ(s.controls().findBarVisible, c.visible) << c.name;
    }
}

// The progress bar shows how far a running read has come in its file, and
// only then.
TEST(Session, ProgressShowsWhileAFileIsRead) {
    // Two numbers only: how far the read has come in its file, and that file's size. The expected
    // progress repeats them after true, e.g. {true, 512, 1024}.
    const ReadProgressed half{512, 1024};
    // A later poll replaces the earlier figures rather than adding to them: 768 of 1024.
    const ReadProgressed more{768, 1024};
    // ProgressControls{} is the hidden bar. The rows expect it before any poll, for a zero-size
    // file, after the read ends, during a walk and when a new read starts. A five-number read-all
    // poll also carries file index, file count and records, and shows even at 0 of 0.
    const struct {
        const char* name;
        std::vector<Event> events;
        ProgressControls progress;
    } cases[] = {
        {"at start", {}, {}},
        {"reading, nothing polled yet", {kView}, {}},
        {"half", {kView, half}, {true, 512, 1024}},
        {"further", {kView, half, more}, {true, 768, 1024}},
        {"an empty file", {kView, ReadProgressed{0, 0}}, {}},
        {"read ended", {kView, half, kFound4}, {}},
        {"walking", {kSearch, half}, {}},
        {"next read starts afresh", {kView, half, kFound4, kBack, kView}, {}},
        {"read all: file 2 of 3",
         {kSearch, kWalkEnd, kReadAll, ReadProgressed{0, 0, 2, 3, 40}},
         {true, 0, 0, 2, 3, 40}},
        {"read all, nothing polled yet", {kSearch, kWalkEnd, kReadAll}, {}},
        {"read all ended",
         {kSearch, kWalkEnd, kReadAll, ReadProgressed{0, 0, 2, 3, 40}, kReadAllEnd},
         {}},
    };
    // Compares the whole ProgressControls with ==, so every field must match.
    for (const auto& c : cases) {
        Session s;
        for (const Event& e : c.events) (void)s.handle(e);
        EXPECT_EQ(s.controls().progress, c.progress) << c.name;
    }
}

// The button's action follows the job: Search at rest, Stop while a walk or a read runs, Back in
// the contents view, and Search again after Back.
TEST(Session, SearchButtonActsByState) {
    Session s;
    EXPECT_EQ(s.searchAction(), SearchAction::Search);
    (void)s.handle(kSearch);
    EXPECT_EQ(s.searchAction(), SearchAction::Stop);
    (void)s.handle(kWalkEnd);
    (void)s.handle(kStartUpScan);
    // A start-up read is accepted once the walk has ended, and the button stops it just as it
    // stops a walk.
    EXPECT_EQ(s.searchAction(), SearchAction::Stop);
    (void)s.handle(kFound4);
    // With 4 entries found the contents view is in front, so the button goes back.
    EXPECT_EQ(s.searchAction(), SearchAction::Back);
    (void)s.handle(kBack);
    EXPECT_EQ(s.searchAction(), SearchAction::Search);
}

// The path of the last accepted extraction is kept after that extraction ends, even when it found
// nothing.
TEST(Session, KeepsTheFileOfTheLastExtraction) {
    Session s;
    // Empty before any extraction.
    EXPECT_EQ(s.contentsFile(), "");
    (void)s.handle(ExtractRequested{"/a/index.dat", ExtractFrom::StartUp});
    (void)s.handle(kFoundNone);
    (void)s.handle(kBack);  // not in the contents view: nothing
    // The empty read still left its path behind.
    EXPECT_EQ(s.contentsFile(), "/a/index.dat");
    // A refused request leaves it.
    (void)s.handle(kSearch);
    (void)s.handle(ExtractRequested{"/b/index.dat", ExtractFrom::FilesList});
    // kSearch started a walk, and an extraction during a walk asks for nothing
    // (ExtractDuringAWalk), so /b never replaced it.
    EXPECT_EQ(s.contentsFile(), "/a/index.dat");
}

}  // namespace
}  // namespace tessaly
