// tessaly-cli's case outputs: the SQLite case database and Timesketch's
// lines, checked by tests/oracle/case_outputs.py (Python's sqlite3 and json)
// against the JSON Lines of the same read; where the database may be written.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/index_dat_writer.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"
#include "support/webcache_samples.h"

namespace tessaly {
namespace {

using test::RunCli;
using test::TempDir;

constexpr std::string_view kSqliteMagic{"SQLite format 3\0", 16};

// The database, Timesketch's lines, JSON Lines and the sources manifest of
// one read of `path` each agree: every record, every field.
void ExpectCaseOutputsAgree(const std::string& path) {
    SCOPED_TRACE(path);
    TempDir out;
    const auto jsonl = RunCli({"records", path, "--format", "jsonl", "-o", out.file("r.jsonl")});
    const auto db = RunCli({"records", path, "--format", "sqlite", "-o", out.file("case.db"),
                            "--sources", out.file("sources.tsv")});
    const auto lines =
        RunCli({"records", path, "--format", "timesketch", "-o", out.file("t.jsonl")});
    EXPECT_EQ(db.exitCode, jsonl.exitCode) << db.err;
    EXPECT_EQ(lines.exitCode, jsonl.exitCode) << lines.err;
    EXPECT_EQ(out.read("case.db").substr(0, kSqliteMagic.size()), kSqliteMagic);
    for (const std::vector<std::string>& check :
         {std::vector<std::string>{"sqlite", out.file("case.db"), out.file("r.jsonl"),
                                   out.file("sources.tsv")},
          std::vector<std::string>{"timesketch", out.file("t.jsonl"), out.file("r.jsonl")}}) {
        std::vector<std::string> args{TESSALY_CASE_ORACLE};
        args.insert(args.end(), check.begin(), check.end());
        const auto oracle = test::RunProgram("/usr/bin/python3", args);
        EXPECT_EQ(oracle.exitCode, 0) << check[0] << ":\n" << oracle.out << oracle.err;
    }
}

TEST(CliCaseOutputs, DatabaseAndTimesketchLinesHoldWhatJsonLinesHolds) {
    // The five index file samples, read as a folder: five sources.
    ExpectCaseOutputsAgree(TESSALY_SHARED_FIXTURES);
    // A database's rows (its tables, entry ids, times past the year 9999).
    for (const char* which : {"clean", "dirty"}) {
        const std::string sample = test::WebCacheSample(which);
        if (!sample.empty()) ExpectCaseOutputsAgree(sample);
    }
}

// A carve's database has the one source, which holds every row.
TEST(CliCaseOutputs, CarveWritesTheDatabaseWithItsSource) {
    TempDir dir;
    dir.write("index.dat", test::BuildIndexDat(test::GenerateIndexDatEntries(20, 3)));
    const auto run =
        RunCli({"carve", dir.file("index.dat"), "--format", "sqlite", "-o", dir.file("c.db")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto rows = test::RunProgram(
        "/usr/bin/python3",
        {"-c",
         "import sqlite3, sys\n"
         "db = sqlite3.connect(sys.argv[1])\n"
         "print(db.execute('select evidence_path, records, outcome from sources').fetchall())\n"
         "print(db.execute('select count(*), count(distinct source_id), min(source_id) from "
         "records').fetchone())\n",
         dir.file("c.db")});
    EXPECT_EQ(rows.out, "[('" + dir.file("index.dat") + "', 20, 'ok')]\n(20, 1, 1)\n") << rows.err;
}

// The database is written by the safe save, never onto what is read; a
// database that cannot be made is a failure with its reason, and OUT stays
// as it was. Standard output takes it only when it is no terminal (the
// terminal case is in cli_output_test).
TEST(CliCaseOutputs, WhereTheDatabaseIsWritten) {
    TempDir dir;
    const std::string bytes = test::BuildIndexDat(test::GenerateIndexDatEntries(5, 1));
    dir.write("index.dat", bytes);
    dir.write("out.db", "old");
    const std::string input = dir.file("index.dat");
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> environment;
        std::string err;
    };
    const Case cases[] = {
        {{"records", input, "--format", "sqlite", "-o", input}, {}, "It is the file being read"},
        {{"carve", input, "--format", "sqlite", "-o", input}, {}, "It is the file being read"},
        {{"records", input, "--format", "sqlite", "-o", dir.file("out.db")},
         {"TMPDIR=" + dir.file("missing")},
         "Error: cannot write " + dir.file("out.db") + ": cannot find the temporary folder"},
        {{"carve", input, "--format", "sqlite", "-o", dir.file("out.db")},
         {"TMPDIR=" + dir.file("missing")},
         "Error: cannot write " + dir.file("out.db") + ": cannot find the temporary folder"},
        {{"records", input, "--format", "sqlite", "-o", dir.file("missing/out.db")},
         {},
         "Error: cannot write " + dir.file("missing/out.db")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        test::CliSetup setup;
        setup.environment = c.environment;
        const auto run = RunCli(c.args, setup);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        EXPECT_EQ(dir.read("index.dat"), bytes);
        EXPECT_EQ(dir.read("out.db"), "old");
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
    // A shell's ">>" onto the file read is refused before anything is written.
    const auto appended =
        test::RunCliWritingTo({"records", input, "--format", "sqlite"}, input, O_WRONLY | O_APPEND);
    EXPECT_EQ(appended.exitCode, 1);
    EXPECT_EQ(dir.read("index.dat"), bytes);
    // A pipe takes the file as it is.
    const auto piped = RunCli({"records", input, "--format", "sqlite"});
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_TRUE(piped.out.starts_with(kSqliteMagic));
    // Cookies have no case database.
    EXPECT_EQ(RunCli({"cookies", input, "--format", "sqlite"}).exitCode, 2);
}

}  // namespace
}  // namespace tessaly
