#pragma once

// How the tables and columns of a WebCache database become records: plain
// functions over names and values, apart from the ESE library.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/record.h"

namespace tessaly::webcache {

// The columns a table's rows are read from, found by name.
enum class Column : std::uint8_t {
    EntryId,  // EntryId, else LeakId, else AppCacheId
    ContainerId,
    Url,
    ReversedDomain,  // RDomain: "com.bing.www"
    Path,            // a cookie's path, with RDomain
    Name,            // a cookie's name (with RDomain); a container's name (Containers)
    Value,           // a cookie's value, with RDomain
    Hits,            // AccessCount
    AccessedTime,    // AccessedTime, AccessTime, LastTimeUsed
    ModifiedTime,    // ModifiedTime, LastModified
    ExpiryTime,      // ExpiryTime, Expires
    SyncTime,
    CreationTime,
    PostCheckTime,
    FileSize,  // FileSize, Size
    SecureDirectory,
    Filename,
    ResponseHeaders,
    RedirectUrl,
    // The Containers table's and the PartitionsEx table's own columns:
    Directory,
    SecureDirectories,
    TableId,
    Count
};
inline constexpr std::size_t kColumns = static_cast<std::size_t>(Column::Count);

// What a table is, by its columns (its name does not decide it, so that a
// table name Internet Explorer adds later is still read when it has the
// columns of a known one).
enum class TableKind : std::uint8_t {
    Other,       // nothing of ours (the database's own tables among them)
    Containers,  // the container list: ContainerId, Name, Directory, no Url
    Partitions,  // PartitionsEx: TableId and Directory, no Url
    Rows,        // rows that are records: a Url, an RDomain or a LeakId with a Filename
};

// The column index of each Column in one table; -1 where the table has none.
struct TableColumns {
    std::array<int, kColumns> index;
    TableColumns() { index.fill(-1); }
    int operator[](Column c) const { return index[static_cast<std::size_t>(c)]; }
    bool has(Column c) const { return (*this)[c] >= 0; }
};

// Finds the columns by their names (`names[i]` is column i's name, in UTF-8;
// the first of several names for one Column wins) and says what the table is.
struct TableShape {
    TableKind kind = TableKind::Other;
    TableColumns columns;
    bool leaks = false;  // its rows are leaked cache files (LeakId): type LEAK
};
TableShape ShapeOfTable(const std::vector<std::string>& names);

// The number a table's name ends in after its last '_' ("Container_12" gives
// 12, "CookieEntryEx_5" gives 5); nullopt when it ends in none.
std::optional<std::uint64_t> TableNumber(std::string_view tableName);

// The kind of the records of a container called `name`: Content is Cache,
// History is History, MSHist01 followed by a range of days is daily or
// weekly history, Cookies is Cookie; nullopt for the others (iedownload,
// DOMStore, iecompat, ...), whose records take the kind their locations
// show.
std::optional<RecordKind> KindOfContainer(std::string_view name);

// "www.bing.com" from the reversed "com.bing.www".
std::string DomainOfReversed(std::string_view reversed);

// The cache folder a row's SecureDirectory names in its container's
// SecureDirectories, the folders' names of 8 characters one after another,
// counted from 1 (0 names none); nullopt when there is no such folder.
std::optional<std::string_view> SecureFolder(std::string_view secureDirectories,
                                             std::uint64_t number);

// The response headers as text, in UTF-8: when the stored bytes are text
// (no NUL but at the end, no other control character but tab, CR and LF),
// those bytes read as Windows-1252; otherwise the UTF-16 texts the binary value holds (a
// history entry's page title, a download's address and target), one a line:
// each a run of at least 4 Latin characters (U+0020 to U+007E, U+00A0 to
// U+024F) at an even offset that ends in a UTF-16 NUL. Empty when there is
// neither.
std::string HeadersText(std::string_view stored);

// The ESE library's account of an error, made short: its messages from the
// innermost cause outwards, each without the function name before ": " and
// the final '.', joined by "; " with repeats left out, and "page N" (the
// last page a message names) before them: "page 426: unsupported page tags
// value size value out of bounds; unable to read page values; ...". At most
// `maxCauses` messages are kept.
std::string ShortLibraryError(std::string_view backtrace, std::size_t maxCauses = 2);

// The name of an ESE database's state as its header stores it.
std::string_view DatabaseStateName(std::uint32_t state);
inline constexpr std::uint32_t kCleanShutdown = 3;

}  // namespace tessaly::webcache
