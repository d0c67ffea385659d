#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/evidence/source_table.h"
#include "core/records/record.h"
#include "core/records/record_list.h"
#include "core/records/record_table.h"
#include "core/settings/ini_file.h"

namespace tessaly {

// What the examiner says of the case, typed once and remembered.
struct CaseFields {
    std::string number;
    std::string examiner;
    std::string notes;  // may hold line breaks
};

// The case fields as the settings file keeps them in its section
// settings::kCaseSection: Number, Examiner, and a key NoteN per line of the
// notes (N from 1), so that no value holds a line break.
std::vector<ini::KeyValue> CaseFieldsKeys(const CaseFields& fields);
// The case fields from those keys; any missing key is empty.
CaseFields CaseFieldsOfKeys(std::span<const ini::KeyValue> keys);

// What a case report says about itself and what was read.
struct CaseReportFacts {
    CaseFields caseFields;
    std::string source;                     // what was read: a file, folder or image
    std::int64_t writtenAt = 0;             // UTC seconds
    std::optional<std::int64_t> zoneShown;  // the timeline's zone: nullopt for UTC
    std::string filter = "none";            // RecordFilterText of the records reported
    std::uint64_t total = 0;                // the records read (more than reported when filtered)
    std::span<const SourceRead> sources;    // every file read, in order
};

// The timeline as an inline SVG picture: a bar per day (or hour, or several
// days, as `timeline` has them, merged so that no more than a couple of
// hundred bars show), the bar height the square root of its count as the
// window draws it, dates below in the zone shown, each bar titled with its
// range and count. A line saying there is no time to show when `timeline`
// has no bars.
std::string TimelineSvg(const Timeline& timeline, std::optional<std::int64_t> zoneShown);

// Records of several files kept for a report, in the order they came: a
// compact table per file (a record's file starts a new table when it is
// not the last one's).
class CaseRecords {
  public:
    // Copies `record` in; throws std::bad_alloc when memory runs short.
    void append(const Record& record);
    std::size_t size() const { return size_; }
    // Record `i` as read; its texts point into this store. Quickest in order.
    Record at(std::size_t i) const;

  private:
    std::vector<RecordTable> tables_;
    std::vector<std::size_t> starts_;  // each table's first record
    std::size_t size_ = 0;
    mutable std::size_t last_ = 0;  // the table the last record asked for was in
};

// Writes the case report onto `out`: one self-contained HTML page (no
// script, no remote resource) titled "Tessaly case report: SOURCE" with the
// case, the program, the zone and the filter above; the sources with their
// digests and outcomes; the records counted per user, kind and status; the
// timeline picture; and the `count` records (`recordAt(i)` gives the i-th,
// read three times: for the empty columns, the counts and the table) in the
// records HTML table. Printed (A4 landscape) the sources, counts with the
// timeline and the records each begin a page. The stream's state tells
// whether writing worked.
void WriteCaseReport(std::ostream& out, const CaseReportFacts& facts, std::size_t count,
                     const std::function<Record(std::size_t)>& recordAt);

}  // namespace tessaly
