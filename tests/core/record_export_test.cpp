// The record exports: what each format writes for records whose texts hold
// every character a format must escape.
#include "core/export/record_export.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tessaly {
namespace {

using namespace std::string_literals;

// A cache record with a tab, newline, backslash, comma, quote, a Windows-1252
// euro sign (0x80) and a control byte in its location, CR LF in its headers,
// a '|' in its user and a path that is not UTF-8.
Record Tricky() {
    static const std::string location = "http://h/a\tb\nc\\d,\"e\x80\x01";
    Record r;
    r.file = "/ev/dir\xff/index.dat";
    r.offset = 24576;
    r.type = RecordType::Url;
    r.status = RecordStatus::Live;
    r.allocated = Allocation::Partly;
    r.blocks = 3;
    r.location = location;
    r.user = "jo|hn";
    r.url = location;
    r.kind = RecordKind::Cache;
    r.primaryTime = {TimeForm::FileTime, 130073741426616680, false};
    r.secondaryTime = {TimeForm::FileTime, 130073739099991434, false};
    r.expiryTime = {TimeForm::FatTime, 0xAC893F2D, false};
    r.lastCheckedTime = {TimeForm::FatTime, 0, false};
    r.hits = 7;
    r.cacheFolder = "1AB2C3D4";
    r.cacheFile = "a[1].htm";
    r.cachedSize = 1234;
    r.headers = "HTTP/1.1 200 OK\r\n\r\n";
    return r;
}

// A REDR record leading elsewhere, with a damage note: most fields missing.
Record Redirect() {
    Record r;
    r.file = "i.dat";
    r.offset = 27392;
    r.type = RecordType::Redirect;
    r.status = RecordStatus::Recovered;
    r.allocated = Allocation::No;
    r.blocks = 1;
    r.location = "http://go/";
    r.url = r.location;
    r.redirectTo = "http://there/";
    r.damage = "its 1 blocks run past the end of the file; read the 100 bytes there are";
    r.sourceDeleted = true;
    return r;
}

Record Fragment() {
    Record r;
    r.file = "i.dat";
    r.offset = 99;
    r.type = RecordType::None;
    r.status = RecordStatus::Fragment;
    r.allocated = Allocation::No;
    r.location = "Visited: eve@http://slack/";
    r.user = "eve";
    r.url = "http://slack/";
    r.kind = RecordKind::History;
    return r;
}

// A LEAK record carved from an image: where it lies there, in a file whose
// name holds a '|'.
Record Carved() {
    Record r;
    r.file = "disk.raw";
    r.offset = 1060992;
    r.type = RecordType::Leak;
    r.status = RecordStatus::Carved;
    r.allocated = Allocation::Unknown;
    r.blocks = 2;
    r.location = "Cookie:al@x/";
    r.user = "al";
    r.url = "x/";
    r.kind = RecordKind::Cookie;
    r.partition = 1;
    r.fsBlock = 2071;
    r.fsAllocated = true;
    r.inFile = "pagefile|.sys";
    return r;
}

std::string Export(std::string_view format) {
    const RecordExportFormat* f = FindRecordExportFormat(format);
    EXPECT_NE(f, nullptr) << format;
    std::ostringstream out;
    const auto writer = f->make(out, "/ev/dir\xff", {});
    writer->begin();
    for (const Record& r : {Tricky(), Redirect(), Fragment(), Carved()}) writer->write(r);
    writer->end();
    return out.str();
}

// `record` alone in `format`, without the header or the page around it.
std::string Row(std::string_view format, const Record& record, RecordExportOptions options = {}) {
    std::ostringstream out;
    const auto writer = FindRecordExportFormat(format)->make(out, "", options);
    writer->write(record);
    writer->end();
    const std::string text = out.str();
    if (format != "html") return text;
    const auto row = text.find("<tr><td>");
    return text.substr(row, text.find("</tr>", row) + 5 - row);
}

const std::string kEuro = "\xE2\x82\xAC";
// What an index file's record has of a database row's fields: nothing.
const std::string kNoRowFields(8, '\t');
const std::string kNullRowFields =
    "\"table\":null,\"container\":null,\"container_folder\":null,\"entry_id\":null,"
    "\"creation_time\":null,\"post_check_time\":null,\"cookie_name\":null,"
    "\"cookie_value\":null";
// The place fields of a record not carved from an image: empty.
const std::string kNoPlaceFields(4, '\t');
const std::string kNullPlaceFields =
    ",\"partition\":null,\"fs_block\":null,\"fs_allocated\":null,\"in_file\":null";

TEST(RecordExport, Tsv) {
    const std::string header =
        "file\toffset\ttype\tstatus\tallocated\tblocks\tlocation\tuser\turl\tkind\tprimary_time\t"
        "secondary_time\texpiry_time\tlast_checked_time\thits\tcache_folder\tcache_file\t"
        "cached_size\theaders\tredirect_to\tdamage\tsource_deleted\t"
        "table\tcontainer\tcontainer_folder\tentry_id\tcreation_time\tpost_check_time\t"
        "cookie_name\tcookie_value\tpartition\tfs_block\tfs_allocated\tin_file\n";
    const std::string location = "http://h/a\\tb\\nc\\\\d,\"e" + kEuro + "\x01";
    EXPECT_EQ(
        Export("tsv"),
        header + "/ev/dir\\xff/index.dat\t24576\tURL\tlive\tpartly\t3\t" + location + "\tjo|hn\t" +
            location +
            "\tcache\t2013-03-10T07:29:02.6616680Z\t2013-03-10T07:25:09.9991434Z\t"
            "2011-09-13T21:36:18Z\t\t7\t1AB2C3D4\ta[1].htm\t1234\t"
            "HTTP/1.1 200 OK\\r\\n\\r\\n\t\t\tno" +
            kNoRowFields + kNoPlaceFields +
            "\n"
            "i.dat\t27392\tREDR\trecovered\tno\t1\thttp://go/\t\thttp://go/\tcache\t\t\t\t\t\t"
            "\t\t\t\thttp://there/\tits 1 blocks run past the end of the file; read the 100 "
            "bytes there are\tyes" +
            kNoRowFields + kNoPlaceFields +
            "\n"
            "i.dat\t99\t\tfragment\tno\t\tVisited: eve@http://slack/\teve\thttp://slack/\t"
            "history\t\t\t\t\t\t\t\t\t\t\t\tno" +
            kNoRowFields + kNoPlaceFields +
            "\n"
            "disk.raw\t1060992\tLEAK\tcarved\tunknown\t2\tCookie:al@x/\tal\tx/\tcookie"
            "\t\t\t\t\t\t\t\t\t\t\t\tno" +
            kNoRowFields + "\t1\t2071\tyes\tpagefile|.sys\n");
}

TEST(RecordExport, CsvAfterRfc4180) {
    const std::string text = Export("csv");
    const std::string header =
        "file,offset,type,status,allocated,blocks,location,user,url,kind,primary_time,"
        "secondary_time,expiry_time,last_checked_time,hits,cache_folder,cache_file,cached_size,"
        "headers,redirect_to,damage,source_deleted,table,container,container_folder,entry_id,"
        "creation_time,post_check_time,cookie_name,cookie_value,partition,fs_block,fs_allocated,"
        "in_file\r\n";
    const std::string location = "\"http://h/a\tb\nc\\d,\"\"e" + kEuro + "\x01\"";
    EXPECT_EQ(text, header + "/ev/dir\\xff/index.dat,24576,URL,live,partly,3," + location +
                        ",jo|hn," + location +
                        ",cache,2013-03-10T07:29:02.6616680Z,2013-03-10T07:25:09.9991434Z,"
                        "2011-09-13T21:36:18Z,,7,1AB2C3D4,a[1].htm,1234,"
                        "\"HTTP/1.1 200 OK\r\n\r\n\",,,no,,,,,,,,,,,,\r\n"
                        "i.dat,27392,REDR,recovered,no,1,http://go/,,http://go/,cache,,,,,,,,,,"
                        "http://there/,its 1 blocks run past the end of the file; read the 100 "
                        "bytes there are,yes,,,,,,,,,,,,\r\n"
                        "i.dat,99,,fragment,no,,Visited: eve@http://slack/,eve,http://slack/,"
                        "history,,,,,,,,,,,,no,,,,,,,,,,,,\r\n"
                        "disk.raw,1060992,LEAK,carved,unknown,2,Cookie:al@x/,al,x/,cookie,"
                        ",,,,,,,,,,,no,,,,,,,,,1,2071,yes,pagefile|.sys\r\n");
}

TEST(RecordExport, JsonLinesAreUtf8WithNulls) {
    const std::string location = "http://h/a\\tb\\nc\\\\d,\\\"e" + kEuro + "\\u0001";
    EXPECT_EQ(Export("jsonl"),
              "{\"file\":\"/ev/dir\\\\xff/index.dat\",\"offset\":24576,\"type\":\"URL\","
              "\"status\":\"live\",\"allocated\":\"partly\",\"blocks\":3,\"location\":\"" +
                  location + "\",\"user\":\"jo|hn\",\"url\":\"" + location +
                  "\",\"kind\":\"cache\",\"primary_time\":\"2013-03-10T07:29:02.6616680Z\","
                  "\"secondary_time\":\"2013-03-10T07:25:09.9991434Z\","
                  "\"expiry_time\":\"2011-09-13T21:36:18Z\",\"last_checked_time\":null,"
                  "\"hits\":7,\"cache_folder\":\"1AB2C3D4\",\"cache_file\":\"a[1].htm\","
                  "\"cached_size\":1234,\"headers\":\"HTTP/1.1 200 OK\\r\\n\\r\\n\","
                  "\"redirect_to\":null,\"damage\":null,\"source_deleted\":\"no\"," +
                  kNullRowFields + kNullPlaceFields +
                  "}\n"
                  "{\"file\":\"i.dat\",\"offset\":27392,\"type\":\"REDR\",\"status\":\"recovered\","
                  "\"allocated\":\"no\",\"blocks\":1,\"location\":\"http://go/\",\"user\":\"\","
                  "\"url\":\"http://go/\",\"kind\":\"cache\",\"primary_time\":null,"
                  "\"secondary_time\":null,\"expiry_time\":null,\"last_checked_time\":null,"
                  "\"hits\":null,\"cache_folder\":null,\"cache_file\":null,\"cached_size\":null,"
                  "\"headers\":null,\"redirect_to\":\"http://there/\",\"damage\":\"its 1 blocks "
                  "run past the end of the file; read the 100 bytes there are\","
                  "\"source_deleted\":\"yes\"," +
                  kNullRowFields + kNullPlaceFields +
                  "}\n"
                  "{\"file\":\"i.dat\",\"offset\":99,\"type\":null,\"status\":\"fragment\","
                  "\"allocated\":\"no\",\"blocks\":null,\"location\":\"Visited: "
                  "eve@http://slack/\",\"user\":\"eve\",\"url\":\"http://slack/\","
                  "\"kind\":\"history\",\"primary_time\":null,\"secondary_time\":null,"
                  "\"expiry_time\":null,\"last_checked_time\":null,\"hits\":null,"
                  "\"cache_folder\":null,\"cache_file\":null,\"cached_size\":null,"
                  "\"headers\":null,\"redirect_to\":null,\"damage\":null,"
                  "\"source_deleted\":\"no\"," +
                  kNullRowFields + kNullPlaceFields +
                  "}\n"
                  "{\"file\":\"disk.raw\",\"offset\":1060992,\"type\":\"LEAK\","
                  "\"status\":\"carved\",\"allocated\":\"unknown\",\"blocks\":2,"
                  "\"location\":\"Cookie:al@x/\",\"user\":\"al\",\"url\":\"x/\","
                  "\"kind\":\"cookie\",\"primary_time\":null,\"secondary_time\":null,"
                  "\"expiry_time\":null,\"last_checked_time\":null,\"hits\":null,"
                  "\"cache_folder\":null,\"cache_file\":null,\"cached_size\":null,"
                  "\"headers\":null,\"redirect_to\":null,\"damage\":null,"
                  "\"source_deleted\":\"no\"," +
                  kNullRowFields +
                  ",\"partition\":1,\"fs_block\":2071,\"fs_allocated\":\"yes\","
                  "\"in_file\":\"pagefile|.sys\"}\n");
}

TEST(RecordExport, BodyfileForMactime) {
    EXPECT_EQ(
        Export("bodyfile"),
        "0|MSIE cache URL live: http://h/a%09b%0Ac\\d,\"e" + kEuro +
            "%01 (/ev/dir\\xff/index.dat offset 24576)|0|0|0|0|1234|1362900542|1362900309|0|0\n"
            "0|MSIE cache REDR recovered: http://go/ (i.dat offset 27392, a deleted file)"
            "|0|0|0|0|0|0|0|0|0\n"
            "0|MSIE fragment: Visited: eve@http://slack/ (i.dat offset 99)|0|0|0|0|0|0|0|0|0\n"
            "0|MSIE cookie LEAK carved: Cookie:al@x/ (disk.raw offset 1060992, partition 1 block "
            "2071, allocated, in pagefile%7C.sys)|0|0|0|0|0|0|0|0|0\n");
    // Local times have no place in a UTC timeline; a weekly file's primary
    // time is when the file was made.
    Record daily = Tricky();
    daily.kind = RecordKind::DailyHistory;
    daily.secondaryTime.local = true;
    Record weekly = daily;
    weekly.kind = RecordKind::WeeklyHistory;
    std::ostringstream out;
    const auto writer = FindRecordExportFormat("bodyfile")->make(out, "", {});
    writer->write(daily);
    writer->write(weekly);
    writer->end();
    const std::string text = out.str();
    EXPECT_NE(text.find("|1234|1362900542|0|0|0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("|1234|0|0|0|1362900542\n"), std::string::npos) << text;
}

// A WebCache row: UTF-8 texts (written as they are, not read as
// Windows-1252 again), no offset, blocks or allocation, its own fields after
// source_deleted.
TEST(RecordExport, DatabaseRowKeepsItsUtf8AndHasNoOffset) {
    const std::string location = "Visited: J\xC3\xB6rg@https://ex.org/\xE2\x82\xAC";
    Record r;
    r.file = "/ev/WebCacheV01.dat";
    r.status = RecordStatus::Live;
    r.encoding = TextEncoding::Utf8;
    r.location = location;
    r.user = std::string_view(location).substr(9, 5);
    r.url = std::string_view(location).substr(15);
    r.kind = RecordKind::History;
    r.primaryTime = {TimeForm::FileTime, 130073741426616680, false};
    r.hits = 3;
    r.table = "Container_2";
    r.container = "History";
    r.containerFolder = "C:\\Users\\J\xC3\xB6rg\\History\\";
    r.entryId = 22;
    r.creationTime = {TimeForm::FileTime, 130073739099991434, false};
    r.cookieName = "SUID";
    r.cookieValue = "M";
    r.sourceDeleted = true;  // the database is a deleted file inside an image
    auto exported = [&](std::string_view format) {
        std::ostringstream out;
        const auto writer = FindRecordExportFormat(format)->make(out, "", {});
        writer->write(r);
        writer->end();
        return out.str();
    };
    EXPECT_EQ(exported("tsv"),
              "/ev/WebCacheV01.dat\t\tURL\tlive\t\t\t" + location +
                  "\tJ\xC3\xB6rg\thttps://ex.org/\xE2\x82\xAC\thistory\t"
                  "2013-03-10T07:29:02.6616680Z\t\t\t\t3\t\t\t\t\t\t\tyes\tContainer_2\tHistory\t"
                  "C:\\\\Users\\\\J\xC3\xB6rg\\\\History\\\\\t22\t"
                  "2013-03-10T07:25:09.9991434Z\t\tSUID\tM" +
                  kNoPlaceFields + "\n");
    const std::string json = exported("jsonl");
    for (const char* part :
         {"\"offset\":null,", "\"allocated\":null,\"blocks\":null,", "\"user\":\"J\xC3\xB6rg\",",
          "\"table\":\"Container_2\",", "\"entry_id\":22,",
          "\"creation_time\":\"2013-03-10T07:25:09.9991434Z\","}) {
        EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;
    }
    // The body file names the row by its table and entry id, and that the
    // database is a deleted file; its creation time is crtime.
    EXPECT_EQ(exported("bodyfile"),
              "0|MSIE history URL live: " + location +
                  " (/ev/WebCacheV01.dat table Container_2 entry "
                  "22, a deleted file)|0|0|0|0|0|1362900542|0|0|1362900309\n");
}

TEST(RecordExport, HtmlPageIsSelfContainedAndEscaped) {
    const std::string page = Export("html");
    EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"));
    EXPECT_NE(page.find("<title>Tessaly records: /ev/dir\\xff</title>"), std::string::npos);
    EXPECT_NE(page.find("<h1>Tessaly records: /ev/dir<span class=\"esc\">\\xff</span></h1>"),
              std::string::npos);
    EXPECT_NE(page.find("<td>http://h/a<span class=\"esc\">\\x09</span>b<span "
                        "class=\"esc\">\\x0a</span>c\\d,&quot;e" +
                        kEuro + "<span class=\"esc\">\\x01</span></td>"),
              std::string::npos);
    EXPECT_NE(page.find("<td>/ev/dir<span class=\"esc\">\\xff</span>/index.dat</td>"),
              std::string::npos);
    EXPECT_NE(page.find("<th>redirect_<wbr>to</th>"), std::string::npos);
    EXPECT_EQ(page.find("class=\"about\""), std::string::npos);  // no header block asked for
    EXPECT_TRUE(page.ends_with("</tbody>\n</table>\n</body></html>\n"));
    for (const char* remote : {"<script", "src=", "href=", "<link", "@import", "url("}) {
        EXPECT_EQ(page.find(remote), std::string::npos) << remote;
    }
    // Markup in a record is text, not markup.
    Record r = Tricky();
    r.location = "<img src=x onerror=alert(1)>&amp;";
    std::ostringstream out;
    const auto writer = FindRecordExportFormat("html")->make(out, "<b>", {});
    writer->begin();
    writer->write(r);
    writer->end();
    EXPECT_NE(out.str().find("<td>&lt;img src=<wbr>x onerror=<wbr>alert(1)&gt;&amp;<wbr>amp;</td>"),
              std::string::npos);
    EXPECT_NE(out.str().find("<h1>Tessaly records: &lt;b&gt;</h1>"), std::string::npos);
}

// A long path or URL gets a line-break chance after each separator, and a
// long run without one every 32 characters; short texts, escapes and UTF-8
// (the stored Windows-1252 euro sign written as UTF-8)
// sequences are never split.
TEST(RecordExport, HtmlWrapsLongTextsAtSeparators) {
    const std::string esc = "<span class=\"esc\">";
    const struct {
        std::string url, cell;
    } cases[] = {
        {"http://h/a?b=1", "http://h/a?b=1"},
        {"http://www.example.com/a/b?x=1&y=2",
         "http:/<wbr>/<wbr>www.example.com/<wbr>a/<wbr>b?<wbr>x=<wbr>1&amp;<wbr>y=<wbr>2"},
        {std::string(40, 'A'), std::string(32, 'A') + "<wbr>" + std::string(8, 'A')},
        {"http://example.com/\x01/\x80/tail",
         "http:/<wbr>/<wbr>example.com/" + esc + "\\x01</span>/" + kEuro + "/<wbr>tail"},
        {"one two three four five six seven", "one two three four five six seven"},
    };
    for (const auto& c : cases) {
        Record r = Redirect();
        r.url = c.url;
        EXPECT_NE(Row("html", r).find("<td>" + c.cell + "</td>"), std::string::npos)
            << Row("html", r);
    }
}

// The window's report carries a block about itself above the table, its
// values escaped as every text.
TEST(RecordExport, HtmlReportHeaderBlockIsWrittenWhenGiven) {
    RecordExportOptions options;
    options.header = {{"Source file", "/ev/<x>/index.dat"}, {"Records", "2 of 5 records"}};
    std::ostringstream out;
    const auto writer = FindRecordExportFormat("html")->make(out, "/ev/<x>/index.dat", options);
    writer->begin();
    writer->write(Redirect());
    writer->end();
    const std::string page = out.str();
    const auto block = page.find(
        "<table class=\"about\">\n<tr><th>Source file</th><td>/ev/"
        "&lt;x&gt;/index.dat</td></tr>\n<tr><th>Records</th><td>2 of 5 "
        "records</td></tr>\n</table>\n<table class=\"rows\">\n<thead>");
    EXPECT_NE(block, std::string::npos) << page;
    EXPECT_LT(page.find("</h1>"), block);
}

TEST(RecordExport, EmptyFieldsAreThoseNoRecordHasAValueIn) {
    const std::vector<Record> records = {Fragment(), Carved()};
    const auto empty = [&](std::size_t count) {
        const std::vector<bool> flags =
            EmptyRecordFields(count, [&](std::size_t i) { return records[i]; });
        std::vector<std::string_view> names;
        for (std::size_t f = 0; f < flags.size(); ++f) {
            if (!flags[f]) names.push_back(kRecordFieldNames[f]);
        }
        return names;
    };
    EXPECT_TRUE(empty(0).empty());
    // A fragment has no type, blocks, times, hits or place in an image; the
    // carved record brings its type, blocks and place.
    const std::vector<std::string_view> fragment = {"file",      "offset",   "status",
                                                    "allocated", "location", "user",
                                                    "url",       "kind",     "source_deleted"};
    EXPECT_EQ(empty(1), fragment);
    const std::vector<std::string_view> both = {
        "file",           "offset",    "type",     "status",       "allocated",
        "blocks",         "location",  "user",     "url",          "kind",
        "source_deleted", "partition", "fs_block", "fs_allocated", "in_file"};
    EXPECT_EQ(empty(2), both);
}

// Columns left out are left out of the head and of every row alike (a cell
// under the wrong name would misstate the evidence), the short fields' rule
// counts the columns written, and the block above names what is left out.
TEST(RecordExport, HtmlLeavesOutTheColumnsItIsToldTo) {
    RecordExportOptions options;
    options.leftOut = EmptyRecordFields(1, [](std::size_t) { return Fragment(); });
    std::ostringstream out;
    const auto writer = FindRecordExportFormat("html")->make(out, "i.dat", options);
    writer->begin();
    writer->write(Fragment());
    writer->end();
    const std::string page = out.str();
    EXPECT_NE(page.find("<thead><tr><th>file</th><th>offset</th><th>status</th>"
                        "<th>allocated</th><th>location</th><th>user</th><th>url</th>"
                        "<th>kind</th><th>source_<wbr>deleted</th></tr></thead>"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("<tr><td>i.dat</td><td>99</td>"), std::string::npos) << page;
    const std::string row = page.substr(page.find("<tbody>"));
    std::size_t cells = 0;
    for (std::size_t at = row.find("<td>"); at != std::string::npos; at = row.find("<td>", at + 1))
        ++cells;
    EXPECT_EQ(cells, 9u);
    EXPECT_NE(page.find("td:nth-child(2),td:nth-child(3),td:nth-child(4),td:nth-child(6),"
                        "td:nth-child(8),td:nth-child(9){white-space:nowrap"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("<tr><th>Columns left out (no value)</th><td>type, blocks, primary_time, "),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("fs_allocated, in_file</td></tr>\n</table>"), std::string::npos);
    // Few columns: printed, their names break only between words.
    EXPECT_NE(page.find("@media print{th{overflow-wrap:normal}}"), std::string::npos);
    EXPECT_EQ(Export("html").find("th{overflow-wrap:normal}"), std::string::npos);
}

// A path that is not UTF-8 comes out as UTF-8 in every format, its stray
// bytes as \xhh; where a backslash could be read as part of one it is
// doubled, and an ordinary Windows path stays readable.
TEST(RecordExport, PathsThatAreNotUtf8AreWrittenRecoverably) {
    struct Case {
        std::string path, tsv, csv, jsonl, bodyfile, html;
    };
    const std::string esc = "<span class=\"esc\">";
    const Case cases[] = {
        {"C:\\Users\\bob\\index.dat", "C:\\\\Users\\\\bob\\\\index.dat",
         "C:\\Users\\bob\\index.dat", "C:\\\\Users\\\\bob\\\\index.dat",
         "C:\\Users\\bob\\index.dat", "C:\\Users\\bob\\index.dat"},
        {"/ev/caf\xE9/index.dat", "/ev/caf\\xe9/index.dat", "/ev/caf\\xe9/index.dat",
         "/ev/caf\\\\xe9/index.dat", "/ev/caf\\xe9/index.dat",
         "/ev/caf" + esc + "\\xe9</span>/index.dat"},
        {"C:\\caf\xE9\\i.dat", "C:\\\\caf\\xe9\\\\i.dat", "C:\\\\caf\\xe9\\\\i.dat",
         "C:\\\\\\\\caf\\\\xe9\\\\\\\\i.dat", "C:\\\\caf\\xe9\\\\i.dat",
         "C:\\caf" + esc + "\\xe9</span>\\i.dat"},
        {"C:\\x41\\i.dat", "C:\\\\x41\\\\i.dat", "C:\\\\x41\\\\i.dat", "C:\\\\\\\\x41\\\\\\\\i.dat",
         "C:\\\\x41\\\\i.dat", "C:\\x41\\i.dat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Record r = Redirect();
        r.file = c.path;
        r.sourceDeleted = false;
        EXPECT_TRUE(Row("tsv", r).starts_with(c.tsv + "\t")) << Row("tsv", r);
        EXPECT_TRUE(Row("csv", r).starts_with(c.csv + ",")) << Row("csv", r);
        EXPECT_TRUE(Row("jsonl", r).starts_with("{\"file\":\"" + c.jsonl + "\","))
            << Row("jsonl", r);
        EXPECT_NE(Row("bodyfile", r).find(": http://go/ (" + c.bodyfile + " offset 27392)|"),
                  std::string::npos)
            << Row("bodyfile", r);
        EXPECT_TRUE(Row("html", r).starts_with("<tr><td>" + c.html + "</td>")) << Row("html", r);
    }
}

// The body file's name escapes '%' as well as '|' and controls, so that no
// two names are alike.
TEST(RecordExport, BodyfileNamesEscapePercentToo) {
    struct Case {
        std::string location, name;
    };
    const Case cases[] = {
        {"http://a/a|b", "http://a/a%7Cb"},
        {"http://a/a%7Cb", "http://a/a%257Cb"},
        {"http://a/100%", "http://a/100%25"},
        {"http://a/\t\x7F", "http://a/%09%7F"},
    };
    for (const auto& c : cases) {
        Record r = Redirect();
        r.location = c.location;
        EXPECT_TRUE(Row("bodyfile", r)
                        .starts_with("0|MSIE cache REDR recovered: " + c.name + " (i.dat offset "))
            << Row("bodyfile", r);
    }
}

// A CSV cell that a spreadsheet would run as a formula gets a leading
// apostrophe, unless raw values are asked for; the other formats keep the
// value exact.
TEST(RecordExport, CsvCellsAreDefendedAgainstFormulasUnlessRaw) {
    struct Case {
        std::string value, defended, raw;
    };
    const Case cases[] = {
        {"=HYPERLINK(\"http://x/\",\"y\")", "\"'=HYPERLINK(\"\"http://x/\"\",\"\"y\"\")\"",
         "\"=HYPERLINK(\"\"http://x/\"\",\"\"y\"\")\""},
        {"+cmd|' /C calc'!A0", "'+cmd|' /C calc'!A0", "+cmd|' /C calc'!A0"},
        {"-2+3", "'-2+3", "-2+3"},
        {"@SUM(A1)", "'@SUM(A1)", "@SUM(A1)"},
        {"\tx", "'\tx", "\tx"},
        {"\rx", "\"'\rx\"", "\"\rx\""},
        // The value's own apostrophes before such a character: one more, so
        // that the one added is always the first.
        {"'=x", "''=x", "'=x"},
        {"''@x", "'''@x", "''@x"},
        {"'x", "'x", "'x"},
        {"http://a/?q=-1", "http://a/?q=-1", "http://a/?q=-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        Record r = Redirect();
        r.location = c.value;
        const std::string cell = ",1," + c.defended + ",,http://go/,";
        const std::string raw = ",1," + c.raw + ",,http://go/,";
        EXPECT_NE(Row("csv", r).find(cell), std::string::npos) << Row("csv", r);
        RecordExportOptions exact;
        exact.csvRaw = true;
        EXPECT_NE(Row("csv", r, exact).find(raw), std::string::npos) << Row("csv", r, exact);
    }
    Record r = Redirect();
    r.file = "-rf/index.dat";
    r.location = "=1+1";
    EXPECT_TRUE(Row("csv", r).starts_with("'-rf/index.dat,")) << Row("csv", r);
    EXPECT_NE(Row("tsv", r).find("\t=1+1\t"), std::string::npos);
    EXPECT_NE(Row("jsonl", r).find("\"location\":\"=1+1\""), std::string::npos);
    EXPECT_NE(Row("bodyfile", r).find(": =1+1 (-rf/index.dat offset"), std::string::npos);
}

// The HTML page shows every control character as \xhh on a shaded ground
// (a C1 control as the two bytes of its UTF-8): none is written raw, where
// the page would show blank space or nothing.
TEST(RecordExport, HtmlShowsControlCharactersVisibly) {
    struct Case {
        std::string stored, shown;
    };
    const std::string esc = "<span class=\"esc\">";
    const Case cases[] = {
        {"a\x07"
         "b",
         "a" + esc + "\\x07</span>b"},
        {"\x1b[31mred", esc + "\\x1b</span>[31mred"},
        {"1\r\n\r\n2", "1" + esc + "\\x0d\\x0a\\x0d\\x0a</span>2"},
        {"x\x7F\x81y", "x" + esc + "\\x7f\\xc2\\x81</span>y"},
        {"C:\\x07\\", "C:\\x07\\"},  // a backslash of its own stays unshaded
        {"\x80<b>", kEuro + "&lt;b&gt;"},
    };
    for (const auto& c : cases) {
        Record r = Redirect();
        r.location = c.stored;
        EXPECT_NE(Row("html", r).find("<td>1</td><td>" + c.shown + "</td>"), std::string::npos)
            << Row("html", r);
    }
}

TEST(RecordExport, TableNamesEveryFormatOnce) {
    std::set<std::string_view> names, extensions;
    for (const auto& f : RecordExportFormats()) {
        EXPECT_TRUE(names.insert(f.name).second) << f.name;
        EXPECT_TRUE(extensions.insert(f.extension).second) << f.extension;
        EXPECT_EQ(FindRecordExportFormat(f.name), &f);
    }
    EXPECT_EQ(names, (std::set<std::string_view>{"tsv", "csv", "jsonl", "bodyfile", "html",
                                                 "sqlite", "timesketch"}));
    EXPECT_EQ(FindRecordExportFormat("xml"), nullptr);
}

// The Timesketch lines of `record`, each line's datetime, timestamp and
// description (checked to be a JSON object with a message first).
std::vector<std::string> TimesketchTimes(const Record& record) {
    std::istringstream lines(Row("timesketch", record));
    std::vector<std::string> times;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_TRUE(line.starts_with("{\"message\":\"") && line.ends_with("}")) << line;
        const auto value = [&](std::string_view key) {
            // Appended: GCC 12 at -O3 takes "literal" + string for an overlapping copy.
            const std::string quoted = std::string("\"").append(key).append("\":");
            const std::size_t at = line.find(quoted) + quoted.size();
            return line.substr(at, line.find_first_of(",", at) - at);
        };
        times.push_back(value("datetime") + " " + value("timestamp") + " " +
                        value("timestamp_desc"));
    }
    return times;
}

// Timesketch takes a line per time a record holds in UTC, each named by
// what the time means for the record's kind; a local time (its zone is
// unknown) is never written as UTC.
TEST(RecordExport, TimesketchLinesAreTheRecordsUtcTimes) {
    const StoredTime utc{TimeForm::FileTime, 130850012185120004, false};
    const StoredTime later{TimeForm::FileTime, 130850012189990000, false};
    const StoredTime local{TimeForm::FileTime, 130850192185120000, true};
    const std::string kUtc = "\"2015-08-25T18:33:38.512000+00:00\" 1440527618512000 ";
    const std::string kLater = "\"2015-08-25T18:33:38.999000+00:00\" 1440527618999000 ";
    struct Case {
        RecordKind kind;
        StoredTime primary, secondary;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {RecordKind::Cache,
         utc,
         later,
         {kUtc + "\"Last Access Time\"", kLater + "\"Last Modified Time\""}},
        {RecordKind::Cookie, {}, later, {kLater + "\"Last Modified Time\""}},
        // The same visit twice is one line; a later one is a line of its own.
        {RecordKind::History, utc, utc, {kUtc + "\"Last Visited Time\""}},
        {RecordKind::History,
         utc,
         later,
         {kUtc + "\"Last Visited Time\"", kLater + "\"Last Visited Time\""}},
        {RecordKind::DailyHistory, utc, local, {kUtc + "\"Last Visited Time\""}},
        {RecordKind::WeeklyHistory, utc, local, {kUtc + "\"History File Creation Time\""}},
        {RecordKind::WeeklyHistory, {}, local, {}},
        {RecordKind::Other, {}, {}, {}},
        // Past the year 9999 ISO 8601 has no four digits for it.
        {RecordKind::Cache, {TimeForm::FileTime, 0x7FFFFFFFFFFFFFFF, false}, {}, {}},
    };
    for (const Case& c : cases) {
        Record r;
        r.file = "i.dat";
        r.kind = c.kind;
        r.primaryTime = c.primary;
        r.secondaryTime = c.secondary;
        EXPECT_EQ(TimesketchTimes(r), c.lines) << KindName(c.kind);
    }
    // The other times, to the second (FAT) or to the 100 ns (FILETIME).
    Record r = Redirect();
    r.expiryTime = {TimeForm::FatTime, 0xAC893F2D, false};
    r.lastCheckedTime = {TimeForm::FatTime, 0xAC893F2D, true};  // a local one: no line
    r.creationTime = {TimeForm::FileTime, 116444736000000000, false};
    r.postCheckTime = {TimeForm::FileTime, 116444735999999990, false};
    EXPECT_EQ(TimesketchTimes(r), (std::vector<std::string>{
                                      "\"2011-09-13T21:36:18+00:00\" 1315949778000000 "
                                      "\"Expiration Time\"",
                                      "\"1970-01-01T00:00:00.000000+00:00\" 0 \"Creation Time\"",
                                      "\"1969-12-31T23:59:59.999999+00:00\" -1 \"Post Check Time\"",
                                  }));
    // The message says what happened, URL first, and the record's fields follow.
    const std::string line = Row("timesketch", Tricky());
    EXPECT_TRUE(line.starts_with("{\"message\":\"http://h/a\\tb\\nc\\\\d,\\\"e" + kEuro +
                                 "\\u0001 (cache, live) accessed\",\"datetime\":"))
        << line;
    EXPECT_NE(
        line.find("\"timestamp_desc\":\"Last Access Time\",\"file\":\"/ev/dir\\\\xff/index.dat\","
                  "\"offset\":24576,"),
        std::string::npos)
        << line;
}

// Tables other than records are written by the same formats.
TEST(RecordExport, TablesOfOtherRows) {
    static constexpr std::array<std::string_view, 4> kNames{"path", "size", "deleted", "md5"};
    const std::array<RecordField, 4> row{
        FieldOfPath("/ev/a\tb\xff"),
        FieldOfNumber(32768),
        FieldOfWord("no"),
        FieldOfTime({}),
    };
    const std::pair<std::string_view, std::string> cases[] = {
        {"tsv", "path\tsize\tdeleted\tmd5\n/ev/a\\tb\\xff\t32768\tno\t\n"},
        {"jsonl",
         "{\"path\":\"/ev/a\\tb\\\\xff\",\"size\":32768,\"deleted\":\"no\",\"md5\":null}\n"},
    };
    for (const auto& [format, expected] : cases) {
        std::ostringstream out;
        const auto writer = MakeTableWriter(format, out, kNames);
        ASSERT_NE(writer, nullptr) << format;
        writer->begin();
        writer->row(row);
        writer->end();
        EXPECT_EQ(out.str(), expected) << format;
    }
    std::ostringstream out;
    EXPECT_EQ(MakeTableWriter("bodyfile", out, kNames), nullptr);
    EXPECT_EQ(MakeTableWriter("xml", out, kNames), nullptr);
}

// The window's export writes the format whose ending the name has, by the
// rule Save Results chooses its layout by; TSV is the clipboard's only.
TEST(RecordExport, TheWindowsFormatFollowsTheFileName) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"/out/a.csv", "csv"},
        {"/out/a.JSONL", "jsonl"},
        {"/out/a.Body", "bodyfile"},
        {"/out/a.html", "html"},
        {"/out/a.timesketch.jsonl", "jsonl"},  // Timesketch's lines are the CLI's only
        {"/out/a.tsv", "csv"},
        {"/out/a.txt", "csv"},
        {"/out/a.htm", "csv"},
        {"/out/a.jsonl.bak", "csv"},
        {"/out/abody", "csv"},
        {"/x.html/a", "csv"},
        {"a", "csv"},
        {".html", "csv"},
    };
    for (const auto& [name, format] : cases) {
        EXPECT_EQ(RecordExportFormatForFileName(name).name, format) << name;
    }
    const std::string filter =
        "Comma-separated values (*.csv)|*.csv|JSON Lines (*.jsonl)|*.jsonl|"
        "Sleuth Kit body file (mactime) (*.body)|*.body|HTML report (*.html)|*.html";
    // The case database where this build writes it; else a ".db" is CSV too.
    const RecordExportFormat& sqlite = *FindRecordExportFormat("sqlite");
    if (FormatUnavailable(sqlite).empty()) {
        EXPECT_EQ(RecordExportFormatForFileName("/out/Case.DB").name, "sqlite");
        EXPECT_EQ(RecordExportFilter(), filter + "|SQLite case database (*.db)|*.db");
    } else {
        EXPECT_EQ(FormatUnavailable(sqlite), "this build cannot write SQLite");
        EXPECT_EQ(RecordExportFormatForFileName("/out/Case.DB").name, "csv");
        EXPECT_EQ(RecordExportFilter(), filter);
    }
}

}  // namespace
}  // namespace tessaly
