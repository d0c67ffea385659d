// The case report: what its page holds (the case escaped, every source with
// its digests, the counts, the timeline picture, the records), that it
// fetches and runs nothing, and the store that keeps records of many files.
#include "core/export/case_report.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace tessaly {
namespace {

// FILETIME of a UTC moment `days` and `hours` after 2015-08-25 00:00.
StoredTime At(int days, int hours) {
    constexpr std::uint64_t kDay0 = 130849344000000000;  // 2015-08-25 00:00 UTC
    constexpr std::uint64_t kHour = 36000000000;
    return {TimeForm::FileTime, kDay0 + (static_cast<std::uint64_t>(days) * 24 + hours) * kHour,
            false};
}

struct Row {
    const char* file;
    const char* user;
    const char* url;
    RecordKind kind;
    RecordStatus status;
    StoredTime time;
};

Record Make(const Row& row, std::uint64_t offset) {
    Record r;
    r.file = row.file;
    r.offset = offset;
    r.location = row.url;
    r.url = row.url;
    r.user = row.user;
    r.kind = row.kind;
    r.status = row.status;
    r.primaryTime = row.time;
    return r;
}

std::size_t Occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(CaseReport, PageHoldsTheCaseEverySourceTheCountsTimelineAndRecords) {
    const std::vector<Row> rows = {
        {"/ev/a/index.dat", "alice", "http://one.example/", RecordKind::Cache, RecordStatus::Live,
         At(0, 3)},
        {"/ev/a/index.dat", "alice", "http://two.example/", RecordKind::History,
         RecordStatus::Recovered, At(0, 5)},
        {"/ev/b/index.dat", "bob", "http://three.example/", RecordKind::Cache, RecordStatus::Live,
         At(2, 1)},
        // A host record: no user of its own; and a time stored as local.
        {"/ev/b/index.dat",
         "-",
         ":Host: four.example",
         RecordKind::DailyHistory,
         RecordStatus::Live,
         {TimeForm::FileTime, At(1, 0).raw, true}},
    };
    std::vector<Record> records;
    for (std::size_t i = 0; i < rows.size(); ++i) records.push_back(Make(rows[i], 0x5000 + i));

    std::vector<SourceRead> sources(3);
    sources[0] = {"/ev/a/index.dat",
                  false,
                  32768,
                  Provenance{32768, {std::string(32, 'a'), std::string(64, 'b')}},
                  2,
                  "ok"};
    sources[1] = {"/ev/b/index.dat",
                  true,
                  16384,
                  Provenance{16384, {std::string(32, 'c'), std::string(64, 'd')}},
                  2,
                  "ok"};
    sources[2] = {"/ev/c/index.dat", false, 7,
                  std::nullopt,      0,     "not an MSIE cache file (signature \"GIF89a\")"};
    CaseReportFacts facts;
    facts.caseFields = {"2026/17", "<script>alert(1)</script>", "a & b\r\nline <2>"};
    facts.source = "/ev";
    facts.sources = sources;
    std::ostringstream out;
    WriteCaseReport(out, facts, records.size(), [&](std::size_t i) { return records[i]; });
    const std::string page = out.str();

    // Nothing runs, nothing is fetched: typed text is text.
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_FALSE(std::regex_search(page, std::regex(R"((src|href)\s*=)", std::regex::icase)));
    EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(page.find("<p class=\"notes\">a &amp; b<br>line &lt;2&gt;</p>"), std::string::npos);
    EXPECT_NE(page.find("<title>Tessaly case report: /ev</title>"), std::string::npos);

    // Every source with its digests and outcome, the deleted one said so.
    for (const SourceRead& s : sources) {
        EXPECT_NE(page.find("<td>" + s.name + "</td>"), std::string::npos) << s.name;
        if (s.provenance) {
            EXPECT_NE(page.find(s.provenance->digests.sha256), std::string::npos);
            EXPECT_NE(page.find(s.provenance->digests.md5), std::string::npos);
        }
    }
    EXPECT_NE(page.find("<td>/ev/b/index.dat</td><td class=\"n\">16384</td>"), std::string::npos);
    EXPECT_NE(page.find("<td>yes</td><td class=\"n\">2</td><td>ok</td>"), std::string::npos);
    EXPECT_NE(page.find("not an MSIE cache file (signature &quot;GIF89a&quot;)"),
              std::string::npos);

    // The counts, the most first; the host record has no user.
    for (const char* count :
         {"<td>alice</td><td class=\"n\">2</td>", "<td>bob</td><td class=\"n\">1</td>",
          "<td>(none)</td><td class=\"n\">1</td>", "<td>cache</td><td class=\"n\">2</td>",
          "<td>history</td><td class=\"n\">1</td>", "<td>daily history</td><td class=\"n\">1</td>",
          "<td>live</td><td class=\"n\">3</td>", "<td>recovered</td><td class=\"n\">1</td>"}) {
        EXPECT_NE(page.find(count), std::string::npos) << count;
    }
    EXPECT_LT(page.find("<td>alice</td>"), page.find("<td>bob</td>"));

    // Hourly bars over whole days, one per hour that has a record; the
    // record of a local time is left out, and said to be.
    EXPECT_EQ(Occurrences(page, "<rect "), 3u);
    EXPECT_NE(page.find("2015-08-25 00:00 to 2015-08-28 00:00 UTC: 3 records"), std::string::npos);
    EXPECT_NE(page.find("Not shown: 1 record without"), std::string::npos);
    EXPECT_NE(page.find("a bar per hour"), std::string::npos);

    // The parts in order, then every record in the table.
    const auto sourcesAt = page.find("<h2>Sources</h2>");
    const auto countsAt = page.find("Records counted</h2>");
    const auto timelineAt = page.find("<svg");
    const auto tableAt = page.find("<table class=\"rows\">");
    EXPECT_LT(sourcesAt, countsAt);
    EXPECT_LT(countsAt, timelineAt);
    EXPECT_LT(timelineAt, tableAt);
    ASSERT_NE(tableAt, std::string::npos);
    for (const Row& row : rows) {
        EXPECT_NE(page.find(row.url, tableAt), std::string::npos) << row.url;
    }
    EXPECT_EQ(Occurrences(page.substr(tableAt), "<tr>"), rows.size() + 1);
}

TEST(CaseReport, TimelinePictureMergesBarsAndCountsEveryRecord) {
    Timeline timeline;
    timeline.start = 1'000'000'000 - 1'000'000'000 % 86400;
    timeline.step = 86400;
    std::uint64_t total = 0;
    for (std::uint32_t day = 0; day < 1000; ++day) {
        timeline.counts.push_back(day % 7);
        total += day % 7;
        timeline.highest = std::max(timeline.highest, day % 7);
    }
    const std::string svg = TimelineSvg(timeline, std::nullopt);
    const std::regex bar(R"(<rect [^>]*><title>[^<]*: ([0-9,]+) records?</title></rect>)");
    std::uint64_t shown = 0;
    std::size_t bars = 0;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), bar); it != std::sregex_iterator();
         ++it, ++bars) {
        std::string n = (*it)[1];
        std::erase(n, ',');
        shown += std::stoull(n);
    }
    EXPECT_LE(bars, 200u);
    EXPECT_GT(bars, 100u);
    EXPECT_EQ(shown, total);
    // Dates under the axis, whole: from the first day on; a year past 9999
    // (a stray far-off time) too.
    EXPECT_NE(svg.find(">2001-09-09</text>"), std::string::npos) << svg.substr(0, 400);
    Timeline far = timeline;
    far.start = 900'000'000'000 - 900'000'000'000 % 86400;
    const std::string farSvg = TimelineSvg(far, std::nullopt);
    const std::regex label(R"(text-anchor="[a-z]+">([^<]*)</text>)");
    std::size_t labels = 0;
    for (auto it = std::sregex_iterator(farSvg.begin(), farSvg.end(), label);
         it != std::sregex_iterator(); ++it, ++labels) {
        EXPECT_TRUE(std::regex_match((*it)[1].str(), std::regex(R"(\+[0-9]{5}-[0-9]{2}-[0-9]{2})")))
            << (*it)[1];
    }
    EXPECT_GT(labels, 2u);

    EXPECT_EQ(TimelineSvg(Timeline{}, std::nullopt).find("<svg"), std::string::npos);
}

TEST(CaseRecords, KeepsEveryRecordWithItsFileInTheOrderTheyCame) {
    const std::vector<std::pair<const char*, std::uint64_t>> came = {
        {"a.dat", 1}, {"a.dat", 2}, {"b.dat", 3}, {"a.dat", 4}, {"c.dat", 5}};
    CaseRecords store;
    for (const auto& [file, offset] : came) {
        store.append(
            Make({file, "u", "http://x/", RecordKind::Cache, RecordStatus::Live, {}}, offset));
    }
    ASSERT_EQ(store.size(), came.size());
    // Asked in order and backwards.
    for (std::size_t i = 0; i < came.size(); ++i) {
        EXPECT_EQ(store.at(i).file, came[i].first);
        EXPECT_EQ(store.at(i).offset, came[i].second);
    }
    for (std::size_t i = came.size(); i-- > 0;) {
        EXPECT_EQ(store.at(i).file, came[i].first);
        EXPECT_EQ(store.at(i).offset, came[i].second);
    }
}

}  // namespace
}  // namespace tessaly
