/*
 * Turns the names and raw values of WebCache tables into what records need, with no call into the
 * ESE library. ShapeOfTable matches column names against kColumnNames and sorts a table by the
 * columns it found. The other functions each take one stored value and return its readable form: a
 * table name's trailing number, a container's record kind, a domain, a cache folder,
 * response-header text, a shortened library error, a database state name. None of them keeps
 * state, so they can be called in any order.
 */
#include "webcache/webcache_mapping.h"

#include <algorithm>

#include "core/extract/codepage.h"

namespace tessaly::webcache {

namespace {

// The names each Column is found by, the first present one winning.
struct ColumnNames {
    Column column;
    // Unused name slots stay empty, and an empty name ends the search for that Column.
    std::array<std::string_view, 3> names;
};

constexpr std::array<ColumnNames, kColumns> kColumnNames{{
    {Column::EntryId, {"EntryId", "LeakId", "AppCacheId"}},
    {Column::ContainerId, {"ContainerId"}},
    {Column::Url, {"Url"}},
    {Column::ReversedDomain, {"RDomain"}},
    {Column::Path, {"Path"}},
    {Column::Name, {"Name"}},
    {Column::Value, {"Value"}},
    {Column::Hits, {"AccessCount"}},
    {Column::AccessedTime, {"AccessedTime", "AccessTime", "LastTimeUsed"}},
    {Column::ModifiedTime, {"ModifiedTime", "LastModified"}},
    {Column::ExpiryTime, {"ExpiryTime", "Expires"}},
    {Column::SyncTime, {"SyncTime"}},
    {Column::CreationTime, {"CreationTime"}},
    {Column::PostCheckTime, {"PostCheckTime"}},
    {Column::FileSize, {"FileSize", "Size"}},
    {Column::SecureDirectory, {"SecureDirectory"}},
    {Column::Filename, {"Filename"}},
    {Column::ResponseHeaders, {"ResponseHeaders"}},
    {Column::RedirectUrl, {"RedirectUrl"}},
    {Column::Directory, {"Directory"}},
    {Column::SecureDirectories, {"SecureDirectories"}},
    {Column::TableId, {"TableId"}},
}};

// SecureDirectories holds folder names of exactly this many characters each, one after another,
// with no separator.
constexpr std::size_t kFolderNameLength = 8;

// A UTF-16 code unit that may stand in a text of the headers.
bool IsLatinUnit(std::uint16_t u) { return (u >= 0x20 && u <= 0x7E) || (u >= 0xA0 && u <= 0x24F); }

// Only code units below U+0800 are handled, which is enough because IsLatinUnit admits nothing
// above U+024F. For example, U+00E9 gives 0xC3 and then 0xA9.
void AppendUtf8(std::string& out, std::uint16_t u) {
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else {  // below U+0800: two bytes
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

}  // namespace

TableShape ShapeOfTable(const std::vector<std::string>& names) {
    TableShape shape;
    for (const ColumnNames& c : kColumnNames) {
        // TableColumns starts every index at -1, so `index >= 0` means an earlier name has already
        // matched.
        int& index = shape.columns.index[static_cast<std::size_t>(c.column)];
        for (const std::string_view wanted : c.names) {
            // Names are tried in their listed order and the first match stops the search. A table
            // with both LeakId and AppCacheId therefore maps EntryId to LeakId.
            if (wanted.empty() || index >= 0) break;
            const auto at = std::find(names.begin(), names.end(), wanted);
            if (at != names.end()) index = static_cast<int>(at - names.begin());
        }
    }
    const TableColumns& has = shape.columns;
    // LeakId is looked up by name here because EntryId may already have matched "EntryId", which
    // would hide whether LeakId is present.
    const bool leakId = std::find(names.begin(), names.end(), "LeakId") != names.end();
    // The tests run in order Rows, then Containers, then Partitions. A table with a Url is Rows
    // even if it also has ContainerId, Name and Directory.
    if (has.has(Column::Url) || has.has(Column::ReversedDomain) ||
        (leakId && has.has(Column::Filename))) {
        shape.kind = TableKind::Rows;
        shape.leaks = leakId && !has.has(Column::Url);
    } else if (has.has(Column::ContainerId) && has.has(Column::Name) &&
               has.has(Column::Directory)) {
        shape.kind = TableKind::Containers;
    } else if (has.has(Column::TableId) && has.has(Column::Directory)) {
        shape.kind = TableKind::Partitions;
    }
    return shape;
}

std::optional<std::uint64_t> TableNumber(std::string_view tableName) {
    const auto underscore = tableName.rfind('_');
    if (underscore == std::string_view::npos) return std::nullopt;
    const std::string_view digits = tableName.substr(underscore + 1);
    // At most 18 digits keeps n below 10^18, so it cannot overflow 64 bits. "Container_" has no
    // digits after the underscore and gives nullopt.
    if (digits.empty() || digits.size() > 18) return std::nullopt;
    std::uint64_t n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return n;
}

std::optional<RecordKind> KindOfContainer(std::string_view name) {
    constexpr std::string_view kDailyOrWeekly = "MSHist01";
    if (name == "Content") return RecordKind::Cache;
    if (name == "History") return RecordKind::History;
    if (name == "Cookies") return RecordKind::Cookie;
    if (name.starts_with(kDailyOrWeekly)) {
        return HistoryKindOfDays(name.substr(kDailyOrWeekly.size()));
    }
    return std::nullopt;
}

std::string DomainOfReversed(std::string_view reversed) {
    std::string out;
    out.reserve(reversed.size());
    // Labels are copied from last to first. "com.bing.www" gives "www", then ".bing", then ".com".
    // An empty input gives "".
    for (std::size_t end = reversed.size();;) {
        const auto dot = end == 0 ? std::string_view::npos : reversed.rfind('.', end - 1);
        const std::size_t start = dot == std::string_view::npos ? 0 : dot + 1;
        out.append(reversed.substr(start, end - start));
        if (dot == std::string_view::npos) break;
        out += '.';
        end = dot;
    }
    return out;
}

std::optional<std::string_view> SecureFolder(std::string_view secureDirectories,
                                             std::uint64_t number) {
    // Numbers count from 1, and a trailing part shorter than 8 bytes is not a folder. With 24
    // bytes, number 3 is the substring at offset 16, and number 4 gives nullopt.
    if (number == 0 || number > secureDirectories.size() / kFolderNameLength) return std::nullopt;
    return secureDirectories.substr(static_cast<std::size_t>(number - 1) * kFolderNameLength,
                                    kFolderNameLength);
}

std::string HeadersText(std::string_view stored) {
    std::string_view text = stored;
    while (!text.empty() && text.back() == '\0') text.remove_suffix(1);
    // Trailing NULs are dropped only for this test. Bytes at 0x80 and above count as text because
    // each byte is cast to unsigned before the check.
    if (!text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return u >= 0x20 || u == '\t' || u == '\r' || u == '\n';
        })) {
        return Cp1252ToUtf8(text);
    }
    constexpr std::size_t kShortest = 4;
    std::string out;
    std::size_t runStart = 0, runLength = 0;
    // This scan uses `stored` in full, trailing NULs included, because a NUL unit is what closes a
    // run. Each unit is read little-endian, and an odd final byte is ignored.
    for (std::size_t at = 0; at + 1 < stored.size(); at += 2) {
        const auto unit =
            static_cast<std::uint16_t>(static_cast<unsigned char>(stored[at]) |
                                       static_cast<unsigned char>(stored[at + 1]) << 8);
        if (IsLatinUnit(unit)) {
            if (runLength++ == 0) runStart = at;
            continue;
        }
        // A run is kept only when a NUL unit ends it and it has at least kShortest units. A run
        // ended by any other unit, or by the end of the data, is dropped.
        if (unit == 0 && runLength >= kShortest) {
            if (!out.empty()) out += '\n';
            for (std::size_t u = runStart; u < at; u += 2) {
                AppendUtf8(out, static_cast<std::uint16_t>(static_cast<unsigned char>(stored[u]) |
                                                           static_cast<unsigned char>(stored[u + 1])
                                                               << 8));
            }
        }
        runLength = 0;
    }
    return out;
}

std::string ShortLibraryError(std::string_view backtrace, std::size_t maxCauses) {
    std::vector<std::string_view> causes;
    std::optional<std::string_view> page;
    while (!backtrace.empty()) {
        const auto eol = backtrace.find('\n');
        std::string_view line = backtrace.substr(0, eol);
        backtrace = eol == std::string_view::npos ? std::string_view{} : backtrace.substr(eol + 1);
        // "libesedb_page_tree_read_page: unable to retrieve page: 426 at offset: 0x00d48000."
        const auto colon = line.find(": ");
        if (colon != std::string_view::npos &&
            line.substr(0, colon).find(' ') == std::string_view::npos) {
            line.remove_prefix(colon + 2);
        }
        while (!line.empty() && (line.back() == '.' || line.back() == ' ' || line.back() == '\r')) {
            line.remove_suffix(1);
        }
        if (line.empty()) continue;
        constexpr std::string_view kPage = "page: ";
        if (const auto p = line.find(kPage); p != std::string_view::npos) {
            const std::string_view rest = line.substr(p + kPage.size());
            const auto digits = rest.find_first_not_of("0123456789");
            // `digits != 0` requires at least one digit. With the example above, `rest` is "426 at
            // offset…", so page becomes "426". A later line that names a page replaces this one.
            if (digits != 0) page = rest.substr(0, digits);
        }
        // Every line is still scanned for a page number, even after maxCauses messages have been
        // kept.
        if (causes.size() < maxCauses &&
            std::find(causes.begin(), causes.end(), line) == causes.end()) {
            causes.push_back(line);
        }
    }
    std::string out;
    if (page) {
        out += "page ";
        out += *page;
        out += ": ";
    }
    for (std::size_t i = 0; i < causes.size(); ++i) {
        if (i != 0) out += "; ";
        out += causes[i];
    }
    return out;
}

std::string_view DatabaseStateName(std::uint32_t state) {
    switch (state) {
        case 1:
            return "just created";
        case 2:
            return "dirty shutdown";
        // kCleanShutdown is 3, the value whose absence makes the reader warn that the database was
        // read without replaying its logs.
        case kCleanShutdown:
            return "clean shutdown";
        case 4:
            return "being converted";
        case 5:
            return "force detach";
        default:
            break;
    }
    return "unknown";
}

}  // namespace tessaly::webcache
