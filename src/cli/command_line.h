#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
}

// The command line of tessaly-cli, parsed in one place for every command (by
// CLI11), with the conventions every command-line user has in their fingers:
// `--format=csv` and `--format csv`, `-o FILE` and `-oFILE`, options before,
// between and after the operands, `--` ends the options, `-h`/`--help` shows
// the command's help. An option given twice keeps its last value. Words are
// taken as bytes: a path need not be UTF-8.
namespace tessaly::cli {

class CommandLine;

// One command of tessaly-cli. `run` gets the command's words in `line`,
// declares its options and operands there and parses them (see
// CommandLine), then does its work. It returns the exit code: 0 done, 1 a
// failure (said on `err` with the path and the reason), 2 a mistake in the
// command line. `out` is the standard output; when a write to it fails the
// command stops and returns 1, and the caller says why.
//
// A new command is a row in the table main.cpp hands to RunCommandLine
// (its name, its usage line and its run function) and a run function that
// begins:
//
//     int RunThing(CommandLine& line, std::ostream& out, std::ostream& err) {
//         ThingOptions o;
//         line.describe(kThingHelp);                   // shown after the usage line
//         line.operand("FILE", o.file);               // "Error: no FILE given"
//         line.choice("--format", o.format, {"a", "b"});  // "Error: unknown format 'x'"
//         line.value("-o", o.out);                    // "Error: -o needs a value"
//         line.flag("--count", o.count);
//         if (const auto done = line.parse(out, err)) return *done;
//         ...
struct Command {
    std::string_view name;
    std::string_view usage;  // one line, without "tessaly-cli ": shown by --help
    int (*run)(CommandLine& line, std::ostream& out, std::ostream& err);
};

class CommandLine {
  public:
    // `words` are what follows the command's name.
    CommandLine(const Command& command, std::span<const std::string> words);
    ~CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // The text --help shows after the usage line.
    void describe(std::string_view help);
    // Lines shown after the usage line, in the help and after a mistake
    // (other forms of the command, what it takes).
    void addUsageLines(std::string lines);

    // The next operand, NAME in the usage line. A required one that is not
    // given is a mistake ("no NAME given"); `given` tells whether an optional
    // one was.
    void operand(std::string_view name, std::string& into);
    void optionalOperand(std::string_view name, std::string& into, bool& given);
    // An option without a value.
    void flag(std::string_view name, bool& into);
    // An option with a value ("-o OUT", "-oOUT", "--name VALUE", "--name=VALUE").
    void value(std::string_view name, std::string& into);
    // An option whose value, when given, is one of `allowed` ("unknown format
    // 'x'"); not given, `into` keeps what it held.
    void choice(std::string_view name, std::string& into, std::vector<std::string> allowed);

    // Parses the words. Returns the exit code when the command is done with
    // them: 0 after showing the help on `out`, 2 after saying the mistake and
    // the usage on `err`; nothing when the command is to run.
    std::optional<int> parse(std::ostream& out, std::ostream& err);

    // Says `message` as a mistake in the command line with the usage, for
    // what only the command can tell; returns 2.
    int mistake(std::ostream& err, std::string_view message) const;

  private:
    struct Operand {
        std::string name;
        bool required;
        bool* given;
    };
    struct Choice {
        std::string name;
        std::string* value;
        std::vector<std::string> allowed;
    };

    void printUsage(std::ostream& to) const;

    const Command& command_;
    std::vector<std::string> words_;
    std::unique_ptr<CLI::App> app_;
    std::string help_;
    std::string usageLines_;
    std::vector<Operand> operands_;
    std::vector<Choice> choices_;
};

// Runs the command line `words` (the program's arguments without its name):
// `--help`, `--version`, or one of `commands` with its words.
int RunCommandLine(std::span<const Command> commands, std::span<const std::string> words,
                   std::ostream& out, std::ostream& err);

}  // namespace tessaly::cli
