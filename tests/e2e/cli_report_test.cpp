// tessaly-cli report: the page of the five samples parses, fetches and runs
// nothing, lists every file with the SHA-256 of its bytes and counts what
// `records` reads of them; the case's texts stay text; the report is never
// written onto what is read.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace tessaly {
namespace {

using test::RunCli;
using test::TempDir;

// Checks a report (argv[1]) against the records' JSON Lines of the same read
// (argv[2]) and the files read (the rest): it parses with every element
// closed, has no script, no remote resource and no attribute that fetches,
// names each file with the SHA-256 of its bytes, and its count tables say
// what the JSON Lines hold. Prints one line per problem.
constexpr std::string_view kChecker = R"PY(
import collections, hashlib, json, sys
from html.parser import HTMLParser

VOID = {"meta", "br", "wbr", "line", "rect", "hr", "img", "input", "link"}

class Page(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.open, self.problems, self.tables, self.row = [], [], [], None
    def handle_starttag(self, tag, attrs):
        if tag in ("script", "iframe", "object", "embed", "link", "img"):
            self.problems.append("element " + tag)
        for name, value in attrs:
            if name in ("src", "href", "srcset", "action") or name.startswith("on"):
                self.problems.append("attribute %s=%r" % (name, value))
            if value and ("url(" in value or "://" in value):
                self.problems.append("remote %s=%r" % (name, value))
        if tag == "table":
            self.tables.append([])
        elif tag == "tr":
            self.row = []
        elif tag in ("td", "th") and self.row is not None:
            self.row.append("")
        if tag not in VOID:
            self.open.append(tag)
    def handle_endtag(self, tag):
        if tag in VOID:
            return
        if not self.open or self.open[-1] != tag:
            self.problems.append("unbalanced </%s> in %s" % (tag, self.open[-3:]))
            return
        self.open.pop()
        if tag == "tr" and self.row is not None:
            self.tables[-1].append(self.row)
            self.row = None
    def handle_data(self, data):
        if self.row:
            self.row[-1] += data

text = open(sys.argv[1], encoding="utf-8").read()
page = Page()
page.feed(text)
page.close()
problems = page.problems
if page.open:
    problems.append("left open: %s" % page.open)
if "url(" in text or "@import" in text:
    problems.append("a style that fetches")

tables = {t[0][0]: t[1:] for t in page.tables if t and t[0]}
sources = {row[0]: row for row in tables.get("evidence_path", [])}
for path in sys.argv[3:]:
    digest = hashlib.sha256(open(path, "rb").read()).hexdigest()
    row = sources.get(path)
    if row is None:
        problems.append("no source row for " + path)
    elif row[3] != digest:
        problems.append("sha256 of %s: %s, not %s" % (path, row[3], digest))

records = [json.loads(line) for line in open(sys.argv[2], encoding="utf-8")]
def shown_user(r):
    user = r.get("user") or ""
    if (r.get("url") or "").startswith(":Host: ") and user == "-":
        user = ""
    return user or "(none)"
for title, key in (("user", shown_user), ("kind", lambda r: r["kind"]),
                   ("status", lambda r: r["status"])):
    want = collections.Counter(key(r) for r in records)
    got = {row[0]: int(row[1].replace(",", "")) for row in tables.get(title, [])}
    if got != dict(want):
        problems.append("%s counts %s, records say %s" % (title, got, dict(want)))
if len(tables.get("file", [])) != len(records):
    problems.append("records table rows differ from %d records" % len(records))
for p in problems:
    print(p)
)PY";

// Writes the checker script into `dir`, runs it with python3 on the report, the JSON Lines and
// every file, and returns all it printed. An empty result means the checker found no problem and
// exited with status 0, so tests compare the result with "".
std::string Problems(const TempDir& dir, const std::string& report, const std::string& jsonl,
                     const std::vector<std::string>& files) {
    // The script is written out as a file each call, so python3 reads it from a path rather than
    // from the command line.
    dir.write("check.py", kChecker);
    // Each argument is wrapped in single quotes so that the shell keeps a path with spaces as one
    // argument.
    std::string command = "python3 '" + dir.file("check.py") + "' '" + report + "' '" + jsonl + "'";
    for (const std::string& f : files) command += " '" + f + "'";
    // Merging stderr into the pipe means a Python traceback lands in the returned text and fails
    // the caller's comparison with "".
    command += " 2>&1";
    std::string said;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buf[4096];
        // Reads until fread returns 0 and appends exactly the `n` bytes each read gave, so the
        // output is kept whole whatever its size.
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) said.append(buf, n);
        // The checker prints its problems and still exits 0, so a nonzero status means it broke,
        // for example on a page it could not parse. The marker keeps the result from being empty.
        if (::pclose(pipe) != 0) said += "(the checker failed)";
    } else {
        // A non-empty message here keeps a checker that never ran from passing as one that found
        // nothing.
        said = "(the checker could not start)";
    }
    return said;
}

// Runs `report` over the sample folder with examiner and notes texts that carry markup, then runs
// `records` on the same folder to JSON Lines. The checker uses that output as the truth for the
// report's count tables and hashes.
TEST(CliReport, FiveSamplesGiveAPageThatParsesHashesEveryFileAndCountsItsRecords) {
    TempDir dir;
    // A macro naming the shared fixture folder; it is used both as the CLI's source and to list
    // the files to hash.
    const std::string samples = TESSALY_SHARED_FIXTURES;
    std::vector<std::string> files;
    // Only `.dat` files are collected. Their order does not matter because the checker looks up
    // each path in the report's evidence_path table.
    for (const auto& entry : std::filesystem::directory_iterator(samples)) {
        if (entry.path().extension() == ".dat") files.push_back(entry.path().string());
    }
    // Stops the test if the fixture folder no longer holds exactly the five samples the test name
    // speaks of.
    ASSERT_EQ(files.size(), 5u);
    const auto report =
        RunCli({"report", samples, "-o", dir.file("report.html"), "--case-number", "2026-17",
                "--examiner", "<script>alert(1)</script>", "--notes", "seized <b>laptop</b>"});
    ASSERT_EQ(report.exitCode, 0) << report.err;
    // The report goes only to the `-o` file, so nothing may appear on stdout.
    EXPECT_EQ(report.out, "");
    const auto records =
        RunCli({"records", samples, "--format", "jsonl", "-o", dir.file("r.jsonl")});
    ASSERT_EQ(records.exitCode, 0) << records.err;
    EXPECT_EQ(Problems(dir, dir.file("report.html"), dir.file("r.jsonl"), files), "");
    const std::string page = dir.read("report.html");
    // Finding the escaped form inside a table cell shows the examiner text was kept as text, not
    // dropped and not turned into an element.
    EXPECT_NE(page.find("<td>&lt;script&gt;alert(1)&lt;/script&gt;</td>"), std::string::npos);
    EXPECT_NE(page.find("seized &lt;b&gt;laptop&lt;/b&gt;"), std::string::npos);
    // The case number has no markup, so it must appear unchanged in its own cell.
    EXPECT_NE(page.find("<td>2026-17</td>"), std::string::npos);
}

// Covers two refusals and one missing option. Naming the source file itself as the output, and
// naming a file inside the source folder, must both exit 1 and leave the file's bytes as they
// were. Leaving out `-o` must exit 2.
TEST(CliReport, NeverWritesOntoWhatIsReadNorWithoutAnOutput) {
    TempDir dir;
    // The fixture is copied into the temp folder, so the shared sample is never the file a failing
    // run could overwrite.
    const std::string sample = std::string(TESSALY_SHARED_FIXTURES) + "/history-ie5-index.dat";
    std::ifstream in(sample, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    // A non-empty copy is needed for the later equality check to prove the file was left
    // untouched.
    ASSERT_FALSE(bytes.empty());
    dir.write("ev/index.dat", bytes);
    struct Case {
        std::string source;
        std::string out;
    };
    // In the second case the source is the folder `ev`, and the output is a file inside it that
    // the report would read.
    for (const Case& c : {Case{dir.file("ev/index.dat"), dir.file("ev/index.dat")},
                          Case{dir.file("ev"), dir.file("ev/index.dat")}}) {
        SCOPED_TRACE(c.source);
        const auto run = RunCli({"report", c.source, "-o", c.out});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("Error: cannot write " + c.out), std::string::npos) << run.err;
        // Checked after each case, so a run that wrote onto the file is caught by the case that
        // did it.
        EXPECT_EQ(dir.read("ev/index.dat"), bytes);
    }
    const auto none = RunCli({"report", dir.file("ev/index.dat")});
    // Exit code 2 for a missing option is distinct from the 1 given for a refused write.
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_NE(none.err.find("no -o OUT given"), std::string::npos) << none.err;
}

}  // namespace
}  // namespace tessaly
