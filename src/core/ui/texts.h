#pragma once

#include <string_view>

// The texts the window shows and logs, kept in one place so the window, the
// command line and the tests use the very same words.
namespace tessaly::texts {

// Start-up
inline constexpr std::string_view kCouldNotLocate = " could not locate [ ";
inline constexpr std::string_view kVerifyFile =
    " ]\r\n\r\nPlease verify the file exists and try again.";
inline constexpr std::string_view kWarnMayTakeAMoment =
    "Warning: this process may take a few moments";

// `tessaly --help`
inline constexpr std::string_view kWindowUsage =
    "Usage: tessaly [PATH]\n"
    "Opens the Tessaly window. With PATH, reads that file (or searches that folder)\n"
    "once the window shows, after asking.\n"
    "\n"
    "  --help           print this help and exit\n"
    "  --version        print the version and exit\n"
    "  --help-location  print the help page Help > Contents opens and exit\n"
    "\n"
    "tessaly-cli reads, finds and exports index.dat files from scripts.\n";

// Extraction
inline constexpr std::string_view kExtractingStatus =
    "Extracting contents.... please wait (this may take a few minutes)";
inline constexpr std::string_view kNoContentsFound = "No contents found";
inline constexpr std::string_view kItemsFound = " items found";
inline constexpr std::string_view kNothingToShow = "There's nothing to show you ...";
// After the system's error when a list stops because memory runs short.
inline constexpr std::string_view kListStopsAt = "\r\n\r\nThe list stops at ";
inline constexpr std::string_view kListStopsAtEnd =
    " rows: more would not fit safely in this computer's memory. The rows found so far are "
    "kept.";

// Search label captions: the caption is the search's state.
inline constexpr std::string_view kSearch = "Search";
inline constexpr std::string_view kStop = "Stop";
inline constexpr std::string_view kBack = "<< Back";
inline constexpr std::string_view kSearching = "Searching: ";

// What the status line says once a job has ended.
inline constexpr std::string_view kSearchStopped = "Search stopped";
inline constexpr std::string_view kFilesFound = " files found";
inline constexpr std::string_view kOneFileFound = "1 file found";
inline constexpr std::string_view kNoFilesFound = "No files found";
// After the count of a disk image's search that could not read all of it.
inline constexpr std::string_view kImagePartsUnread = "; parts of the image not read: ";
inline constexpr std::string_view kImagePartsUnreadEnd = " (see the log)";
inline constexpr std::string_view kEntriesFrom = " entries extracted from ";
inline constexpr std::string_view kOneEntryFrom = "1 entry extracted from ";
inline constexpr std::string_view kBeforeAnError = " before an error";
// A search root the walk could not open.
inline constexpr std::string_view kTheFolder = "The folder ";
inline constexpr std::string_view kDoesNotExist = " does not exist.";
inline constexpr std::string_view kIsNotAFolder = " is not a folder.";
inline constexpr std::string_view kCannotBeSearched = " cannot be searched: ";
inline constexpr std::string_view kNothingSearched = "\r\n\r\nNothing was searched.";

// The menu bar
inline constexpr std::string_view kFileMenu = "&File";
inline constexpr std::string_view kExitItem = "&Exit";
inline constexpr std::string_view kOpenFileItem = "Open file...";
inline constexpr std::string_view kOpenFileTitle = "Open file";
inline constexpr std::string_view kViewMenu = "&View";
inline constexpr std::string_view kHelpMenu = "&Help";
inline constexpr std::string_view kHelpContentsItem = "Contents";
inline constexpr std::string_view kHomepageItem = "Homepage";
inline constexpr std::string_view kSupportItem = "Online Support";
inline constexpr std::string_view kAboutItem = "About";

// The search row
// Alt+S puts the cursor in the field.
inline constexpr std::string_view kSearchInLabel = "&Search in:";
inline constexpr std::string_view kBrowseCaption = "...";

// The lists
inline constexpr std::string_view kLocationHeader = "Location";
inline constexpr std::string_view kSizeHeader = "Size (KB)";
// The files list's columns for files inside a disk image.
inline constexpr std::string_view kDeletedHeader = "Deleted";
inline constexpr std::string_view kPartitionHeader = "Partition";
inline constexpr std::string_view kDeletedYes = "Yes";
// After a file's properties when it could not be read for its digests.
// File > Open image...
inline constexpr std::string_view kOpenImageItem = "Open image...";
// Carve unallocated space: on while the files list holds a disk image's
// search; the carved rows fill the Records tab. The end says the carve's
// summary ("IMAGE: carved N bytes: ..."), then what stopped or cut it short,
// the index files found whole and what could not be read of the image.
inline constexpr std::string_view kCarveItem = "Carve unallocated space";
inline constexpr std::string_view kCarvingImage = "Carving the unallocated space: ";
inline constexpr std::string_view kCarvedSoFar = " records so far";
inline constexpr std::string_view kCarveStopped =
    "Stopped: the records carved before the stop are shown.";
inline constexpr std::string_view kCarveNoImage = "Carve unallocated space reads a disk image: ";
inline constexpr std::string_view kLogCarved = "Carved ";
inline constexpr std::string_view kOpenImageTitle = "Open image";
inline constexpr std::string_view kIsNoDiskImage =
    " is no disk image: it holds neither a partition table nor a file system.";
// The log line of a file's digests, made by the read of its contents.
inline constexpr std::string_view kLogDigestsOf = "Digests of ";
inline constexpr std::string_view kNotHashed = "\r\n\r\nThe file could not be read: ";
inline constexpr std::string_view kContentsHeader = "File contents";
inline constexpr std::string_view kFindPlaceholder = "Find in the contents (Esc closes)";
// The find bar's count: "17 of 200,000 rows".
inline constexpr std::string_view kRowsWord = " rows";
inline constexpr std::string_view kRowWord = " row";
// The lists' menus
inline constexpr std::string_view kCheckSiteMenu = "Check this site with";
inline constexpr std::string_view kCopyUrlItem = "&Copy selected URL";

// Tabs
// What assistive tools say of the tab of the list shown.
inline constexpr std::string_view kSelectedTab = "Selected: its list is shown";
inline constexpr std::string_view kFilesTag = " [ Files ]";
inline constexpr std::string_view kContentsTag = " [ Contents ]";
inline constexpr std::string_view kRecordsTag = " [ Records ]";
inline constexpr std::string_view kFilesTab = "Files";
inline constexpr std::string_view kContentsTab = "Contents";
inline constexpr std::string_view kRecordsTab = "Records";
// After a tab's caption: its rows ("Records (1,035)"); %1 is the count as
// GroupedCount writes it, as every count of the window.
inline constexpr std::string_view kTabCount = " (%1)";

// Records
inline constexpr std::string_view kExportRecordsItem = "Export records...";
// Export cached files: the File menu's item takes the records shown, the
// records list's the selected ones. The folder chosen may not lie in the
// folder read: "Cannot write FOLDER: it lies inside the folder being read
// (FOLDER READ)". The end says "N cached files copied to FOLDER" ("1 cached
// file copied"), the counts of the rest, the manifest's path and each file
// not copied.
inline constexpr std::string_view kExportCachedFilesItem = "Export cached files...";
inline constexpr std::string_view kExportCachedFilesTitle = "Export cached files";
inline constexpr std::string_view kCopyingCachedFiles = "Copying the cached files out...";
inline constexpr std::string_view kCannotWrite = "Cannot write ";
inline constexpr std::string_view kInsideFolderRead = ": it lies inside the folder being read (";
inline constexpr std::string_view kCachedFile = "cached file";
inline constexpr std::string_view kCopiedTo = " copied to ";
inline constexpr std::string_view kCachedFilesMissing = "Missing: ";
inline constexpr std::string_view kCachedFilesUnsafe = "; not looked up (unsafe names): ";
inline constexpr std::string_view kCachedFilesNotCopied = "; not copied: ";
inline constexpr std::string_view kCachedFilesManifest = "Manifest: ";
// "Stopped after N of M records."
inline constexpr std::string_view kCachedFilesStopped = "Stopped after ";
inline constexpr std::string_view kCachedFilesStoppedOf = " of ";
inline constexpr std::string_view kCachedFilesStoppedEnd = " records.";
inline constexpr std::string_view kCannotCopy = "Cannot copy ";
inline constexpr std::string_view kLogCachedFilesExported = "Cached files exported (";
inline constexpr std::string_view kExportRecordsTitle = "Export records";
// The name the export proposes ends so: "History.IE5 index records.csv".
inline constexpr std::string_view kExportFileNameEnd = "records.csv";
// "The filter shows 84,400 of 207,000 records.\r\n\r\nExport only the 84,400
// records shown? (No exports all 207,000 records.)"
inline constexpr std::string_view kExportFilterShows = "The filter shows ";
inline constexpr std::string_view kExportOnlyShown = " records.\r\n\r\nExport only the ";
inline constexpr std::string_view kExportShownOrAll = " records shown? (No exports all ";
inline constexpr std::string_view kExportAllRecords = " records.)";
// File > Case report: the case's dialog (its fields remembered), then the
// save dialog; the report is written on a worker while a note shows.
inline constexpr std::string_view kCaseReportItem = "Case report...";
inline constexpr std::string_view kCaseReportTitle = "Case report";
inline constexpr std::string_view kCaseNumberLabel = "Case &number:";
inline constexpr std::string_view kExaminerLabel = "&Examiner:";
inline constexpr std::string_view kCaseNotesLabel = "N&otes:";
inline constexpr std::string_view kCaseReportFilter = "HTML report (*.html)|*.html";
inline constexpr std::string_view kCaseReportFileName = "case report.html";
inline constexpr std::string_view kWritingCaseReport = "Writing the case report...";
inline constexpr std::string_view kLogCaseReportWritten = "Case report written (";
inline constexpr std::string_view kLogCaseNotKept = "The case fields were not kept: ";
// What the report says of a filter the window shows: it holds every record.
inline constexpr std::string_view kReportHoldsEveryRecord =
    " (shown in the window; the report holds every record)";
inline constexpr std::string_view kLocalTimeItem = "Show times in &local time";
inline constexpr std::string_view kCopyRowsItem = "Copy rows";
inline constexpr std::string_view kShowRawEntryItem = "Show raw entry";
inline constexpr std::string_view kRecordPropertiesItem = "Record &properties";
inline constexpr std::string_view kFilterPlaceholder = "Filter: location, URL, user or cache file";
inline constexpr std::string_view kAllStatuses = "Any status";
inline constexpr std::string_view kAllTypes = "Any type";
inline constexpr std::string_view kOfRecords = " of ";
inline constexpr std::string_view kRecordsWord = " records";
inline constexpr std::string_view kRecordWord = " record";
inline constexpr std::string_view kCookiesWord = " cookies";
inline constexpr std::string_view kCookieWord = " cookie";
// View > "Show cookies as rows": the cookies of the cookie files of the file
// read, each a row, in place of its records.
inline constexpr std::string_view kCookieRowsItem = "Show cookies as rows";
// The progress bar of a read (entries and records at once): "Reading: N of
// M KB", the numbers in the user's format.
inline constexpr std::string_view kReadProgress = "Reading: ";
inline constexpr std::string_view kProgressOf = "%L1 of %L2 KB";
// The raw view of a record's blocks: its title, then the record's offset;
// a read that failed: "Could not read the record at 0x00004000 from PATH",
// then the system's reason.
inline constexpr std::string_view kRawEntryTitle = "Raw entry at ";
inline constexpr std::string_view kCouldNotReadRecord = "Could not read the record at ";
inline constexpr std::string_view kFrom = " from ";
// The record properties dialog.
inline constexpr std::string_view kRecordPropertiesTitle = "Record properties";
inline constexpr std::string_view kFieldHeader = "Field";
inline constexpr std::string_view kValueHeader = "Value";
inline constexpr std::string_view kNoValue = "(none)";
inline constexpr std::string_view kStoredHeaders = "Stored response headers:";
// Its tabs; a cookie record's file: "Cookies in PATH", "Cookies in PATH: missing:
// REASON" when they cannot be read, its damage beneath; a cache record's file
// with its preview, or why there is none.
inline constexpr std::string_view kFieldsTab = "Fields";
inline constexpr std::string_view kCookiesTab = "Cookies";
inline constexpr std::string_view kCachedFileTab = "Cached file";
inline constexpr std::string_view kCookiesIn = "Cookies in ";
inline constexpr std::string_view kNoCookieFile = "The record names no cookie file.";
inline constexpr std::string_view kPreview = "Preview:";
inline constexpr std::string_view kPreviewFirstPart = "Preview of its first 4 MiB (shown as text):";
inline constexpr std::string_view kPreviewAsText = "Preview (shown as text, never rendered):";
inline constexpr std::string_view kNoPreview = "No preview: ";
inline constexpr std::string_view kNoPreviewOfType = "not an image or text file";
inline constexpr std::string_view kNoPreviewTooLarge = "an image larger than 4 MiB";
inline constexpr std::string_view kNoPreviewUndecoded = "the image cannot be decoded";
inline constexpr std::string_view kNoPreviewNotFound = "the file is not there";
// The time columns' tooltips.
inline constexpr std::string_view kWritersLocalTime =
    "The writer's local time, as stored (its zone is unknown)";
inline constexpr std::string_view kThisComputersTime = "In this computer's local time (View menu)";
inline constexpr std::string_view kInUtc = "In UTC";
// The timeline's texts; %1 is a number or the zone shown ("UTC+01:00").
inline constexpr std::string_view kTimelineZone = " %1";
inline constexpr std::string_view kTimelineDays = " (%1 days)";
inline constexpr std::string_view kTimelineRecords = ": %1 records";
inline constexpr std::string_view kTimelinePerHour = " (%1, per hour, square-root scale)";
inline constexpr std::string_view kTimelinePerDay = " (%1, per day, square-root scale)";
// The chosen range: "2015-08-25 11:00 to 12:00 UTC: 17 records".
inline constexpr std::string_view kTimelineRangeTo = " to ";
inline constexpr std::string_view kTimelineClear = "Clear range";
inline constexpr std::string_view kTimelineHint =
    "Drag across the timeline, or use the arrow keys with Shift, to choose a time range";
// A switch of the View menu that could not be written.
inline constexpr std::string_view kZoneUntilClose =
    "\r\n\r\nTimes are shown in the new zone until Tessaly closes.";

// Commands on entries
inline constexpr std::string_view kInvalidUrl = "Invalid URL";
inline constexpr std::string_view kLaunchQuestion = "Are you sure you want to launch this URL?";
inline constexpr std::string_view kLaunchNotAnAddress =
    "This entry is not an address that can be launched: it does not begin with a scheme "
    "such as http://. Nothing was opened.";
// Look-ups the user controls
inline constexpr std::string_view kLookupsOff =
    "Look-ups are switched off (Offline=1 in Tessaly.ini)";
inline constexpr std::string_view kSettingsUnreadable =
    "Tessaly starts with its defaults and leaves the file as it is.";
inline constexpr std::string_view kLookUpQuestion = "Are you sure you want to open this look-up?";
inline constexpr std::string_view kToolsMenu = "&Tools";
inline constexpr std::string_view kServicesItem = "Look-up services...";
inline constexpr std::string_view kOfflineItem = "Work &offline (no look-ups or launches)";
inline constexpr std::string_view kConfirmItem = "&Ask before each look-up";
inline constexpr std::string_view kServicesTitle = "Look-up services";
// A switch of the Tools menu that could not be written: "Could not write
// Offline=1 to PATH", then why nothing changed.
inline constexpr std::string_view kCouldNotWrite = "Could not write ";
inline constexpr std::string_view kTo = " to ";
inline constexpr std::string_view kSettingStays = "\r\n\r\nThe setting stays as it was.";
// The services dialog.
inline constexpr std::string_view kServiceNameHeader = "Name";
inline constexpr std::string_view kServiceAddressHeader = "Address";
inline constexpr std::string_view kServiceAddressExample =
    "https://www.example.com/check?site={host}";
inline constexpr std::string_view kServiceAddressHint =
    "In an address, {host} stands for the entry's host name and {url} for its whole address; "
    "both are percent-encoded. Only http:// and https:// addresses are used.";
inline constexpr std::string_view kServiceNameLabel = "&Name:";
inline constexpr std::string_view kServiceAddressLabel = "A&ddress:";
inline constexpr std::string_view kAddButton = "&Add";
inline constexpr std::string_view kChangeButton = "C&hange";
inline constexpr std::string_view kRemoveButton = "&Remove";
inline constexpr std::string_view kUpButton = "&Up";
inline constexpr std::string_view kDownButton = "Do&wn";
inline constexpr std::string_view kRestoreButton = "Restore &defaults";
inline constexpr std::string_view kDefaultService = "A default service";
inline constexpr std::string_view kIgnoredServices =
    "Ignored in the settings file, and kept there as written: ";
inline constexpr std::string_view kCouldNotSaveServices = "Could not save the look-up services in ";
inline constexpr std::string_view kSettingsFileUnchanged =
    "\r\n\r\nThe settings file was not changed.";
inline constexpr std::string_view kFileSavedAs = "File saved as: ";
// "Could not save NAME", the system's reason, and that nothing changed.
inline constexpr std::string_view kCouldNotSave = "Could not save ";
inline constexpr std::string_view kNothingChanged = "\r\n\r\nNothing was changed.";
// Between "Could not save NAME" and kNothingChanged: cookie rows have no case
// database.
inline constexpr std::string_view kCookiesNoCaseDatabase =
    "\r\n\r\nCookie rows are written as CSV, JSON Lines, an HTML report or a body file, not "
    "as a SQLite case database.";
inline constexpr std::string_view kSaveInvalidView =
    "An error has occured whilst processing this request.\r\n\r\nRef: 001\r\n\r\n"
    "Description: Invalid option in function: frmMain at level: mnuSave";
inline constexpr std::string_view kSaveFilter =
    "Tessaly File (*.tly)|*.tly|Gorsebank File (*.gbk)|*.gbk|Plain Text (*.txt)|*.txt|"
    "HTML Document (*.html)|*.html|All Files (*.*)|*.*";
inline constexpr std::string_view kSaveResultsTitle = "Save Results";
inline constexpr std::string_view kSaveContentsTitle = "Save File Contents";
inline constexpr std::string_view kSelectFolder = "Select folder";
// The buttons as assistive tools name and describe them.
inline constexpr std::string_view kBrowseName = "Browse";
inline constexpr std::string_view kBrowseDescription =
    "Choose the folder to search for index.dat files";
inline constexpr std::string_view kSearchDescription =
    "Search the folder in Search in for index.dat files; while searching, stop; "
    "in the contents list, go back to the files list";
inline constexpr std::string_view kCopyFilesCaption = "Copy selected item to clipboard";
// The tooltip of a popup item that acts on a row when none is selected.
inline constexpr std::string_view kNoRowSelected = "Select a row first";

// Window layout
inline constexpr std::string_view kMinimumWidth = "Minimum width reached";
inline constexpr std::string_view kMinimumHeight = "Minimum height reached";

// Help
inline constexpr std::string_view kNoHelpFiles =
    "Help files not present, would you like to visit the knowledgebase?";
// A file's properties dialog: "index.dat Properties"; %1 is the size in
// the user's units, %2 its bytes.
inline constexpr std::string_view kPropertiesTitle = " Properties";
inline constexpr std::string_view kLocationLabel = "Location:";
inline constexpr std::string_view kSizeLabel = "Size:";
inline constexpr std::string_view kSizeValue = "%1 (%2 bytes)";
inline constexpr std::string_view kCreatedLabel = "Created:";
inline constexpr std::string_view kModifiedLabel = "Modified:";
inline constexpr std::string_view kAccessedLabel = "Accessed:";
inline constexpr std::string_view kOwnerLabel = "Owner:";
inline constexpr std::string_view kPermissionsLabel = "Permissions:";
inline constexpr std::string_view kStatusLabel = "Status:";
inline constexpr std::string_view kFileGone = "The file no longer exists.";
// The About box.
inline constexpr std::string_view kAboutTitle = "About ";
inline constexpr std::string_view kVersionLabel = "Version";
inline constexpr std::string_view kAuthorLabel = "Author";
inline constexpr std::string_view kHomepageLabel = "Homepage";
inline constexpr std::string_view kCopyrightYear = "\u00A9 2026 ";
inline constexpr std::string_view kAllRightsReserved = ". All rights reserved.";
inline constexpr std::string_view kCloseButton = "&Close";
inline constexpr std::string_view kCloseDescription = "Close this dialog";

// What the window writes to the log.
inline constexpr std::string_view kLogInitializing = "Initializing ";
inline constexpr std::string_view kLogTop = "Position Top: ";
inline constexpr std::string_view kLogLeft = "Position Left: ";
inline constexpr std::string_view kLogHeight = "Height: ";
inline constexpr std::string_view kLogWidth = "Width: ";
inline constexpr std::string_view kLogPreparingToClose = "Preparing to close ";
inline constexpr std::string_view kLogSaving = "Saving ";
inline constexpr std::string_view kLogSettingsWord = " settings";
inline constexpr std::string_view kLogSettingsSaved = "Settings saved, preparing to close";
// "Settings not saved to PATH: REASON; preparing to close"
inline constexpr std::string_view kLogSettingsNotSaved = "Settings not saved to ";
inline constexpr std::string_view kLogNotSavedEnd = "; preparing to close";
inline constexpr std::string_view kLogSearchPath = "Search path: ";
inline constexpr std::string_view kLogInvalidSearchPath =
    "Invalid search path, resetting to default";
inline constexpr std::string_view kLogSavingSearchPath = "Saving Search path";
inline constexpr std::string_view kLogSaved = " saved";
inline constexpr std::string_view kLogNotSaved = " not saved: ";
inline constexpr std::string_view kLogFileFound = "File found: ";
inline constexpr std::string_view kLogConverting = "Converting [ ";
inline constexpr std::string_view kLogToDosPath = " ] to DOS compatable path";
inline constexpr std::string_view kLogDosPath = "DOS Path: ";
inline constexpr std::string_view kLogNotListed = "Could not list folder ";
// A part of a disk image a search could not read: where, and why.
inline constexpr std::string_view kLogNotRead = "Could not read ";
inline constexpr std::string_view kLogRecordsNotRead = "Records not read: ";
inline constexpr std::string_view kLogRecordsFound = "Records found: ";
inline constexpr std::string_view kLogRecordsExported = "Records exported (";
inline constexpr std::string_view kLogCookiesExported = "Cookies exported (";
inline constexpr std::string_view kLogServicesSaved = "Look-up services saved in the settings file";
inline constexpr std::string_view kLogOffline = "Look-ups and launches switched off";
inline constexpr std::string_view kLogOnline = "Look-ups and launches switched on";
inline constexpr std::string_view kLogConfirmOn = "Look-ups now ask before opening";
inline constexpr std::string_view kLogConfirmOff = "Look-ups no longer ask before opening";
inline constexpr std::string_view kLogSaveFolderNotKept = "Could not remember the save folder in ";

// Read all: every file the search found into one Records list. File >
// "Read all found files"; while it runs the status line and the progress
// bar say "Reading file N of M: R records"; at its end the status line
// says "R records from M files", "Read all stopped: ..." when stopped, and
// how many files could not be read.
inline constexpr std::string_view kReadAllItem = "Read all found files";
inline constexpr std::string_view kReadingFile = "Reading file ";
inline constexpr std::string_view kFileOf = "%L1 of %L2: %L3 records";
inline constexpr std::string_view kOf = " of ";
inline constexpr std::string_view kRecordsSoFar = " records";
inline constexpr std::string_view kRecordsFrom = " records from ";
inline constexpr std::string_view kOneFile = " file";
inline constexpr std::string_view kManyFiles = " files";
inline constexpr std::string_view kReadAllStopped = "Read all stopped: ";
inline constexpr std::string_view kFilesNotRead = " not read";
inline constexpr std::string_view kLogReadingAll = "Reading all files found: ";
inline constexpr std::string_view kLogReadAllDone = "Read all finished in: ";
inline constexpr std::string_view kLogSourceRead = "Read ";
// The list of the files read and how each went: File > "Sources read..."
// and the records list's menu.
inline constexpr std::string_view kSourcesItem = "Sources read...";
inline constexpr std::string_view kSourcesTitle = "Sources read";
inline constexpr std::string_view kSourceStopped = "stopped: the records read so far are kept";
inline constexpr std::string_view kSourcesHeaders[] = {
    "Evidence path", "Deleted", "Size", "Records", "Damaged records",
    "Notes",         "Outcome", "MD5",  "SHA-256"};
inline constexpr std::string_view kYes = "yes";

}  // namespace tessaly::texts
