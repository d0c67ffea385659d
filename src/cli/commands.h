/*
 * Declares the usage line and run function of each tessaly-cli command; main.cpp pairs them into
 * the Command table it hands to RunCommandLine. A usage line is printed after "tessaly-cli " both
 * by the top-level --help and by a command's own usage after a mistake. Each run function gets its
 * words through a CommandLine, declares its options there, parses, and returns the exit code.
 */
#pragma once

#include <iosfwd>
#include <string_view>

#include "cli/command_line.h"

// The commands of tessaly-cli: their usage lines (shown by --help, read by
// the bash completion) and their run functions (see Command).
namespace tessaly::cli {

inline constexpr std::string_view kExtractUsage =
    "extract FILE [--format plain|html] [-o OUT] [--count]";
inline constexpr std::string_view kFindUsage = "find [ROOT] [--null] [--format tsv|jsonl]";
inline constexpr std::string_view kAddressUsage = "address COMMAND ENTRY";
inline constexpr std::string_view kRecordsUsage =
    "records PATH [--format tsv|csv|jsonl|bodyfile|html|sqlite|timesketch] [-o OUT] [--fragments] "
    "[--csv-raw] "
    "[--sources FILE]";

// -o OUT is the one option outside brackets because the report cannot go to standard output;
// RunReport, not the parser, refuses its absence.
inline constexpr std::string_view kReportUsage =
    "report SOURCE -o OUT [--case-number N] [--examiner NAME] [--notes TEXT] [--local-time]";

inline constexpr std::string_view kCarveUsage =
    "carve SOURCE [--format tsv|csv|jsonl|bodyfile|html|sqlite|timesketch] [-o OUT] [--all] "
    "[--csv-raw]";

inline constexpr std::string_view kCookiesUsage =
    "cookies PATH [--format tsv|csv|jsonl|bodyfile|html] [-o OUT] [--csv-raw]";
inline constexpr std::string_view kCacheExportUsage = "cache-export SOURCE -o DIR";

int RunExtract(CommandLine& line, std::ostream& out, std::ostream& err);
int RunFind(CommandLine& line, std::ostream& out, std::ostream& err);
int RunAddress(CommandLine& line, std::ostream& out, std::ostream& err);
int RunRecords(CommandLine& line, std::ostream& out, std::ostream& err);
int RunReport(CommandLine& line, std::ostream& out, std::ostream& err);
int RunCarve(CommandLine& line, std::ostream& out, std::ostream& err);
int RunCookies(CommandLine& line, std::ostream& out, std::ostream& err);
int RunCacheExport(CommandLine& line, std::ostream& out, std::ostream& err);

}  // namespace tessaly::cli
