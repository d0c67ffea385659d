/*
 * Builds the case report, one HTML page. The sections go into
 * RecordExportOptions::htmlBeforeTable: the case notes, the sources read, record counts per user,
 * kind and status, and an SVG timeline. They are placed above the records table that the "html"
 * table writer prints. WriteCaseReport reads records only through `recordAt`: once per index for
 * the counts, in the lambda passed to MakeTimeline, in EmptyRecordFields, and once more for the
 * rows. The same index must therefore give the same record each time. CaseRecords keeps records as
 * consecutive per-file tables, and `starts_` maps a global index to its table. The case fields
 * also convert to and from ini keys, one key per note line.
 */
#include "core/export/case_report.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <ostream>
#include <utility>
#include <vector>

#include "core/actions/result_writer.h"
#include "core/export/export_choice.h"
#include "core/export/record_export.h"
#include "core/ui/count_text.h"
#include "core/ui/timeline_text.h"

namespace tessaly {

namespace {

// Seconds in a day. It decides whether the bar step is a whole number of days, for the axis labels
// and the caption.
constexpr std::int64_t kDay = 86400;

// The most bars the picture shows: more are merged, a bar then counting
// several of the timeline's.
constexpr std::size_t kPictureBars = 200;

// The picture's size in its own units; it is scaled to the page's width.
constexpr int kWidth = 1000;
constexpr int kBarsHeight = 160;
constexpr int kTop = 16;  // room for the busiest bar's count
// 16 + 160 + 34 = 210 units. The 34 below the baseline holds the 5-unit ticks and the labels drawn
// at baseline + 20.
constexpr int kHeight = kTop + kBarsHeight + 34;

// The page's own rules: a section begins a printed page; a count table or
// the picture is never cut in two; hashes wrap anywhere.
constexpr std::string_view kReportStyle =
    "h2{font-size:12pt;margin:1.2em 0 .4em}"
    "table.sources td.hash{font-family:monospace;overflow-wrap:anywhere}"
    "div.counts{display:flex;flex-wrap:wrap;gap:1.5em;align-items:flex-start}"
    "div.counts table,figure{break-inside:avoid}"
    "td.n{text-align:right;white-space:nowrap}"
    "p.notes{overflow-wrap:anywhere}figure{margin:0}figcaption{margin-top:.3em}"
    "svg.timeline{width:100%;max-width:1100px;height:auto}"
    "@media print{h2.page{break-before:page}h2{font-size:10pt}div.counts table{width:auto}}";

// `cls` goes into the attribute as it is, without escaping. Here it is only "hash", "n" or empty,
// and empty gives a plain <td>.
void AppendCell(std::string& out, std::string_view text, std::string_view cls = {}) {
    out += cls.empty() ? "<td>" : "<td class=\"" + std::string(cls) + "\">";
    AppendHtmlText(out, text);
    out += "</td>";
}

// The case's notes as typed, line by line; nothing without notes.
std::string NotesSection(std::string_view notes) {
    // Empty notes give no heading at all.
    if (notes.empty()) return {};
    std::string out = "<h2>Notes</h2>\n<p class=\"notes\">";
    // The loop runs while `from` equals the size, so a trailing newline yields one last empty
    // line. For example, "a\nb\n" gives lines "a", "b" and "", written as "a<br>b<br>".
    for (std::size_t from = 0; from <= notes.size();) {
        std::size_t end = notes.find('\n', from);
        if (end == std::string_view::npos) end = notes.size();
        std::string_view line = notes.substr(from, end - from);
        // Drops the CR of a CRLF line end so it does not reach the page.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // A <br> goes before every line but the first, so nothing breaks at the start.
        if (from > 0) out += "<br>";
        AppendHtmlText(out, line);
        from = end + 1;
    }
    return out + "</p>\n";
}

// The sources: a row per file read, as the read's sources manifest writes
// them.
std::string SourcesSection(std::span<const SourceRead> sources) {
    std::string out = "<h2>Sources</h2>\n";
    // With no source there is still a heading, followed by a sentence instead of an empty table.
    if (sources.empty()) return out + "<p>No file was read.</p>\n";
    out += "<table class=\"sources\">\n<thead><tr>";
    for (const std::string_view name : kSourceReadFieldNames) {
        out += "<th>";
        AppendHtmlText(out, name);
        out += "</th>";
    }
    out += "</tr></thead>\n<tbody>\n";
    std::string text;
    for (const SourceRead& read : sources) {
        out += "<tr>";
        const auto fields = SourceReadFields(read);
        // Cell `i` takes its column's name from kSourceReadFieldNames[i]. SourceReadFields must
        // give its fields in the same order as those names.
        for (std::size_t i = 0; i < fields.size(); ++i) {
            text.clear();
            AppendRecordFieldText(text, fields[i]);
            const std::string_view name = kSourceReadFieldNames[i];
            // Digests get the monospace "hash" class, which may wrap anywhere. Sizes and record
            // counts get "n", right-aligned and never wrapped, as set in kReportStyle.
            AppendCell(out, text,
                       name == "md5" || name == "sha256"     ? "hash"
                       : name == "size" || name == "records" ? "n"
                                                             : "");
        }
        out += "</tr>\n";
    }
    return out + "</tbody>\n</table>\n";
}

// A table of names and their records, the most first (ties by name).
void AppendCountTable(std::string& out, std::string_view title,
                      const std::map<std::string, std::uint64_t>& counts) {
    // The map already orders rows by name, and the stable sort by count keeps that order among
    // ties. For example, {a:3, b:5, c:3} becomes b, a, c.
    std::vector<std::pair<std::string, std::uint64_t>> rows(counts.begin(), counts.end());
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    out += "<table>\n<thead><tr><th>";
    AppendHtmlText(out, title);
    out += "</th><th>records</th></tr></thead>\n<tbody>\n";
    for (const auto& [name, n] : rows) {
        out += "<tr>";
        AppendCell(out, name);
        AppendCell(out, GroupedCount(n), "n");
        out += "</tr>\n";
    }
    out += "</tbody>\n</table>\n";
}

}  // namespace

// Number and Examiner are always written. Each note line becomes Note1, Note2 and so on, with its
// CR dropped. Notes ending in '\n' give a last empty NoteN, so CaseFieldsOfKeys rebuilds the
// trailing newline.
std::vector<ini::KeyValue> CaseFieldsKeys(const CaseFields& fields) {
    std::vector<ini::KeyValue> keys = {{"Number", fields.number}, {"Examiner", fields.examiner}};
    if (fields.notes.empty()) return keys;
    std::string_view notes = fields.notes;
    for (std::size_t n = 1;; ++n) {
        const std::size_t end = notes.find('\n');
        // substr with npos takes the rest, so the last line needs no special case before the break
        // below.
        std::string_view line = notes.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        keys.push_back({"Note" + std::to_string(n), std::string(line)});
        if (end == std::string_view::npos) break;
        notes.remove_prefix(end + 1);
    }
    return keys;
}

// Each key's first occurrence wins, found by a linear search. Notes are read from Note1 upward
// until the first missing number, so Note1 and Note3 without Note2 give only Note1's line.
CaseFields CaseFieldsOfKeys(std::span<const ini::KeyValue> keys) {
    CaseFields fields;
    auto value = [&](std::string_view key) -> const std::string* {
        for (const ini::KeyValue& k : keys) {
            if (k.key == key) return &k.value;
        }
        return nullptr;
    };
    if (const std::string* v = value("Number")) fields.number = *v;
    if (const std::string* v = value("Examiner")) fields.examiner = *v;
    for (std::size_t n = 1;; ++n) {
        const std::string* line = value("Note" + std::to_string(n));
        if (!line) break;
        // Lines are rejoined with '\n' only; any CR stripped on writing is not restored.
        if (n > 1) fields.notes += '\n';
        fields.notes += *line;
    }
    return fields;
}

// A new table starts whenever the file differs from the last table's file. A file that comes back
// after another file therefore gets a second table. The table keeps the sourceDeleted flag of its
// run's first record.
void CaseRecords::append(const Record& record) {
    if (tables_.empty() || tables_.back().file() != record.file) {
        tables_.emplace_back(std::string(record.file), record.sourceDeleted);
        // The table's first global index is recorded before size_ grows, so starts_ stays
        // ascending.
        starts_.push_back(size_);
    }
    tables_.back().append(record);
    ++size_;
}

// The cached table `last_` is reused when it holds `i`; otherwise upper_bound finds the first
// start greater than `i`, and the table before it holds `i`. For example, with starts_ {0, 5, 9},
// i = 7 selects table 1 and its record 2. Even though the method is const, it rewrites the mutable
// `last_`.
Record CaseRecords::at(std::size_t i) const {
    if (last_ >= tables_.size() || i < starts_[last_] ||
        i >= starts_[last_] + tables_[last_].size()) {
        last_ = static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), i) -
                                         starts_.begin()) -
                1;
    }
    return tables_[last_].at(i - starts_[last_]);
}

namespace {

// The timeline's bars merged so that no more than kPictureBars show.
Timeline PictureBars(const Timeline& timeline) {
    // group is ceil(bars / kPictureBars), at least 1. For example, 450 daily bars give group 3:
    // 150 bars, each 3 days long. 200 bars or fewer stay as they are.
    const std::size_t group =
        std::max<std::size_t>(1, (timeline.counts.size() + kPictureBars - 1) / kPictureBars);
    Timeline bars;
    bars.start = timeline.start;
    bars.step = timeline.step * static_cast<std::int64_t>(group);
    // Gives ceil(size / group) bars. The last bar may merge fewer of the timeline's bars than the
    // others.
    bars.counts.assign((timeline.counts.size() + group - 1) / group, 0);
    for (std::size_t i = 0; i < timeline.counts.size(); ++i) {
        std::uint32_t& c = bars.counts[i / group];
        c += timeline.counts[i];
        // `highest` tracks the largest merged count, which sets the scale of every bar.
        bars.highest = std::max(bars.highest, c);
    }
    return bars;
}

}  // namespace

std::string TimelineSvg(const Timeline& timeline, std::optional<std::int64_t> zoneShown) {
    // An empty timeline gives a sentence instead of a picture.
    if (timeline.counts.empty()) return "<p>No record has a time in UTC to show.</p>\n";
    const Timeline bars = PictureBars(timeline);
    const std::size_t n = bars.counts.size();
    // A slot's width in viewBox units. For example, 150 bars give about 6.67 units each.
    const double width = static_cast<double>(kWidth) / static_cast<double>(n);
    const int baseline = kTop + kBarsHeight;
    std::string out = "<svg class=\"timeline\" viewBox=\"0 0 " + std::to_string(kWidth) + " " +
                      std::to_string(kHeight) +
                      "\" role=\"img\" font-family=\"sans-serif\" font-size=\"12\">\n";
    out += "<title>";
    // The picture's tooltip is the range of all bars, 0 to n - 1.
    AppendHtmlText(out, TimelineRangeText(bars, 0, n - 1, zoneShown));
    out += "</title>\n";
    out += "<text x=\"0\" y=\"12\">busiest bar: " + GroupedCount(bars.highest) + "</text>\n";
    char number[32];
    for (std::size_t i = 0; i < n; ++i) {
        const int h = TimelineBarHeight(bars.counts[i], bars.highest, kBarsHeight);
        // Bars that TimelineBarHeight gives no height draw nothing, not even a tooltip.
        if (h == 0) continue;
        std::snprintf(number, sizeof number, "%.2f", static_cast<double>(i) * width);
        out += "<rect x=\"" + std::string(number) + "\" y=\"" + std::to_string(baseline - h);
        // Each bar fills 85% of its slot, leaving a gap, and is never narrower than 0.5 units.
        std::snprintf(number, sizeof number, "%.2f", std::max(width * 0.85, 0.5));
        out += "\" width=\"" + std::string(number) + "\" height=\"" + std::to_string(h) +
               "\" fill=\"#3b6ea5\"><title>";
        AppendHtmlText(out, TimelineRangeText(bars, i, i, zoneShown));
        out += "</title></rect>\n";
    }
    out += "<line x1=\"0\" y1=\"" + std::to_string(baseline) + "\" x2=\"" + std::to_string(kWidth) +
           "\" y2=\"" + std::to_string(baseline) + "\" stroke=\"#555\"/>\n";
    // Dates under the axis, at the start of evenly spread bars and at the
    // end of the last; to the minute when the bars are shorter than a day.
    const std::size_t marks = std::min<std::size_t>(n, 6);
    // When bars span whole days, each label is cut at its first space, leaving only the date.
    const bool dates = bars.step % kDay == 0;
    // There are marks + 1 labels, at bar k * n / marks, and the last sits at bar n, the end of the
    // last bar. For example, n = 150 gives bars 0, 25, …, 150, and n = 3 gives 0, 1, 2, 3.
    for (std::size_t k = 0; k <= marks; ++k) {
        const std::size_t bar = marks == 0 ? 0 : k * n / marks;
        std::string text =
            TimelineMomentText(bars.start + static_cast<std::int64_t>(bar) * bars.step, zoneShown);
        if (dates) text = text.substr(0, text.find(' '));  // "+12345-01-02" too
        const double x = static_cast<double>(bar) * width;
        std::snprintf(number, sizeof number, "%.2f", x);
        out += "<line x1=\"" + std::string(number) + "\" y1=\"" + std::to_string(baseline) +
               "\" x2=\"" + number + "\" y2=\"" + std::to_string(baseline + 5) +
               "\" stroke=\"#555\"/>\n";
        // The first label is anchored at its start and the last at its end, so neither runs past
        // the viewBox edges.
        const char* anchor = k == 0 ? "start" : k == marks ? "end" : "middle";
        out += "<text x=\"" + std::string(number) + "\" y=\"" + std::to_string(baseline + 20) +
               "\" text-anchor=\"" + anchor + "\">";
        AppendHtmlText(out, text);
        out += "</text>\n";
    }
    return out + "</svg>\n";
}

void WriteCaseReport(std::ostream& out, const CaseReportFacts& facts, std::size_t count,
                     const std::function<Record(std::size_t)>& recordAt) {
    // What is counted on one pass over the records.
    std::map<std::string, std::uint64_t> users, kinds, statuses;
    std::uint64_t untimed = 0;
    std::string user;
    for (std::size_t i = 0; i < count; ++i) {
        const Record record = recordAt(i);
        user.clear();
        // A user field that is null or empty text is counted under "(none)".
        if (!AppendRecordFieldText(
                user,
                FieldOfText(ShownUser(record.user, record.url.value_or("")), record.encoding)) ||
            user.empty()) {
            user = "(none)";
        }
        ++users[user];
        ++kinds[std::string(KindName(record.kind))];
        ++statuses[std::string(StatusName(record.status))];
        // Records without a UTC primary time are counted here, left out of the timeline, and named
        // in the caption.
        if (!UnixSeconds(record.primaryTime)) ++untimed;
    }
    const Timeline timeline =
        MakeTimeline(count, [&](std::size_t i) { return UnixSeconds(recordAt(i).primaryTime); });

    RecordExportOptions options;
    options.header = {{"Case number", facts.caseFields.number},
                      {"Examiner", facts.caseFields.examiner}};
    RecordReportFacts about;
    about.source = facts.source;
    about.exportedAt = facts.writtenAt;
    about.filter = facts.filter;
    about.written = count;
    // total is never below count, so the Records line cannot say more were written than read.
    about.total = std::max<std::uint64_t>(facts.total, count);
    // The header is relabelled for a case report. Size is dropped, Source file becomes Evidence,
    // and Exported becomes Written. The time zone line also names the zone the timeline uses when
    // it is not UTC.
    for (auto& line : RecordReportHeader(about)) {
        if (line.first == "Size") continue;  // each source's size is listed below
        if (line.first == "Source file") line.first = "Evidence";
        if (line.first == "Exported") line.first = "Written";
        if (line.first == "Time zone" && facts.zoneShown)
            line.second += "; the timeline's days and dates in " + ZoneName(facts.zoneShown);
        options.header.push_back(std::move(line));
    }
    // Columns with no value in any record are left out of the records table.
    options.leftOut = EmptyRecordFields(count, recordAt);
    options.htmlStyle = kReportStyle;

    // A reference, so everything appended below lands in options.htmlBeforeTable.
    std::string& sections = options.htmlBeforeTable;
    sections = NotesSection(facts.caseFields.notes);
    sections += SourcesSection(facts.sources);
    sections += "<h2 class=\"page\">Records counted</h2>\n<div class=\"counts\">\n";
    AppendCountTable(sections, "user", users);
    AppendCountTable(sections, "kind", kinds);
    AppendCountTable(sections, "status", statuses);
    sections += "</div>\n<h2>Timeline</h2>\n<figure>\n";
    sections += TimelineSvg(timeline, facts.zoneShown);
    sections += "<figcaption>Records by their first time (last visited or accessed), ";
    // The caption needs the merged step, so it repeats the merge that TimelineSvg does. For
    // example, a step of 7200 gives "a bar per 2 hours", and 3 × kDay gives "a bar per 3 days".
    const std::int64_t step = PictureBars(timeline).step;
    sections += step == kDay        ? std::string("a bar per day")
                : step % kDay == 0  ? "a bar per " + std::to_string(step / kDay) + " days"
                : step == kDay / 24 ? std::string("a bar per hour")
                                    : "a bar per " + std::to_string(step / 3600) + " hours";
    sections += "; a bar's height is the square root of its count";
    // The range is taken from the unmerged timeline and is left out when there are no bars.
    if (!timeline.counts.empty()) {
        sections += ". ";
        AppendHtmlText(sections,
                       TimelineRangeText(timeline, 0, timeline.counts.size() - 1, facts.zoneShown));
    }
    if (untimed > 0) {
        sections += ". Not shown: " + GroupedCount(untimed) +
                    (untimed == 1 ? " record" : " records") +
                    " without such a time in UTC (unset, or the recording machine's local time)";
    }
    sections += ".</figcaption>\n</figure>\n<h2 class=\"page\">Records</h2>\n";

    // The "case report" label goes into the page's title, between kTitle and the source.
    const std::unique_ptr<TableWriter> table =
        MakeTableWriter("html", out, kRecordFieldNames, "case report", facts.source, options);
    table->begin();
    // Each row fetches its record again through `recordAt`.
    for (std::size_t i = 0; i < count; ++i) table->row(RecordFields(recordAt(i)));
    table->end();
}

}  // namespace tessaly
