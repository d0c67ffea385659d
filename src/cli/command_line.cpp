/*
 * Parses tessaly-cli's arguments through CLI11 in two stages: RunCommandLine takes the program's
 * own --help and --version and picks the command from the first remaining word, then builds a
 * CommandLine over the words after it and calls the command's run function. That function
 * registers operands, values, flags and choices, each bound to a CLI11 option that writes straight
 * into the caller's variables, so those variables must live until parse() returns. parse() runs
 * CLI11, then checks required operands and allowed choices itself, so these mistakes read in the
 * program's own words. Every mistake ends in mistake(): "Error: …" and the usage on err, exit code
 * 2.
 */
#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <ostream>

#include "cli/doing.h"
#include "cli/output.h"
#include "core/app/identity.h"

namespace tessaly::cli {

namespace {

// CLI11 takes the words last first.
std::vector<std::string> LastFirst(std::span<const std::string> words) {
    // For example {"-o", "x", "FILE"} is handed over as {"FILE", "x", "-o"}.
    return {words.rbegin(), words.rend()};
}

// An App that leaves the help to us: -h and --help end the parse (CallForHelp).
std::unique_ptr<CLI::App> NewApp(std::string_view name) {
    auto app = std::make_unique<CLI::App>("", std::string(name));
    app->set_help_flag("-h,--help");
    return app;
}

// What a mistake CLI11 found says: the first word that has no place, an
// option whose value is missing, or CLI11's own text.
std::string MistakeText(const CLI::ParseError& error, const CLI::App& app) {
    // ExtrasError means words were left with no operand or option to take them; for `records a b`,
    // with one operand, the message becomes "unexpected argument 'b'".
    if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr && !app.remaining().empty()) {
        return "unexpected argument '" + app.remaining().front() + "'";
    }
    // "NAME: 1 required TEXT missing": the words ran out after the option.
    const std::string_view text = error.what();
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr &&
        text.ends_with(" missing")) {
        // For "-o: 1 required TEXT missing" this gives "-o needs a value"; with no ':' in the
        // text, find gives npos and the whole text is kept.
        return std::string(text.substr(0, text.find(':'))) + " needs a value";
    }
    return error.what();
}

void PrintHelp(std::span<const Command> commands, std::ostream& out) {
    out << "Usage: tessaly-cli COMMAND [ARGS]\n\nCommands:\n";
    for (const auto& c : commands) out << "  tessaly-cli " << c.usage << "\n";
    out << "\nOptions:\n  --help      show this text (after a command: that command's help)\n"
           "  --version   show the version\n";
}

}  // namespace

CommandLine::CommandLine(const Command& command, std::span<const std::string> words)
    : command_(command), words_(words.begin(), words.end()), app_(NewApp(command.name)) {}

CommandLine::~CommandLine() = default;

void CommandLine::describe(std::string_view help) { help_ = help; }

void CommandLine::addUsageLines(std::string lines) { usageLines_ += lines; }

void CommandLine::operand(std::string_view name, std::string& into) {
    // A name without a leading dash makes a positional option in CLI11; operands fill in the order
    // they are declared. CLI11 is not told the operand is required, so parse() can say "no NAME
    // given" itself.
    app_->add_option(std::string(name), into);
    operands_.push_back({std::string(name), true, nullptr});
}

void CommandLine::optionalOperand(std::string_view name, std::string& into, bool& given) {
    app_->add_option(std::string(name), into);
    // Only the pointer to `given` is stored; the caller's bool must live until parse() has run.
    operands_.push_back({std::string(name), false, &given});
}

void CommandLine::flag(std::string_view name, bool& into) {
    app_->add_flag(std::string(name), into);
}

void CommandLine::value(std::string_view name, std::string& into) {
    // With TakeLast, "-o a -o b" leaves `into` as "b" instead of being a parse error.
    app_->add_option(std::string(name), into)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

void CommandLine::choice(std::string_view name, std::string& into,
                         std::vector<std::string> allowed) {
    value(name, into);
    // The allowed values are checked after CLI11 has parsed, against what was written into `into`,
    // whose address is kept here.
    choices_.push_back({std::string(name), &into, std::move(allowed)});
}

std::optional<int> CommandLine::parse(std::ostream& out, std::ostream& err) {
    const Doing doing("reading the command line");
    try {
        // CLI11 signals help and errors by throwing; both are caught here and turned into exit
        // codes.
        app_->parse(LastFirst(words_));
    } catch (const CLI::CallForHelp&) {
        // Help goes to out with exit code 0: the usage, any added usage lines, then the described
        // text.
        printUsage(out);
        out << help_;
        return 0;
    } catch (const CLI::ParseError& error) {
        return mistake(err, MistakeText(error, *app_));
    }
    for (const Operand& o : operands_) {
        const bool given = app_->count(o.name) > 0;
        // Optional operands learn whether they were given even on success; required ones stop at
        // the first missing one.
        if (o.given != nullptr) *o.given = given;
        if (o.required && !given) return mistake(err, "no " + o.name + " given");
    }
    for (const Choice& c : choices_) {
        // One not given keeps the value it had: its default, or none.
        if (app_->count(c.name) == 0) continue;
        if (std::find(c.allowed.begin(), c.allowed.end(), *c.value) == c.allowed.end()) {
            // Leading dashes are dropped from the option's name: "--format" with "x" says "unknown
            // format 'x'".
            return mistake(err, "unknown " + c.name.substr(c.name.find_first_not_of('-')) + " '" +
                                    *c.value + "'");
        }
    }
    return std::nullopt;
}

int CommandLine::mistake(std::ostream& err, std::string_view message) const {
    // The message may carry words from the command line, so it is escaped for err as Shown
    // decides.
    err << "Error: " << Shown(err, message) << "\n";
    printUsage(err);
    return 2;
}

void CommandLine::printUsage(std::ostream& to) const {
    to << "Usage: tessaly-cli " << command_.usage << "\n" << usageLines_;
}

int RunCommandLine(std::span<const Command> commands, std::span<const std::string> words,
                   std::ostream& out, std::ostream& err) {
    std::vector<std::string> rest;
    {
        const Doing doing("reading the command line");
        const auto app = NewApp("tessaly-cli");
        bool version = false;
        app->add_flag("--version", version);
        // The first word that is no option of ours and all after it are the
        // command's.
        app->prefix_command();
        try {
            // Here -h/--help before any command lists every command; after a command word it
            // reaches that command's parse instead.
            app->parse(LastFirst(words));
        } catch (const CLI::CallForHelp&) {
            PrintHelp(commands, out);
            return 0;
        } catch (const CLI::ParseError& error) {
            // An unknown option placed before the command word, such as "--frob", ends up here
            // with exit code 2.
            err << "Error: " << Shown(err, error.what()) << " (try --help)\n";
            return 2;
        }
        if (version) {
            out << kTitle << "-cli " << VersionText() << "\n";
            return 0;
        }
        rest = app->remaining();
    }
    // No command at all is a usage mistake: the command list goes to err and the exit code is 2.
    if (rest.empty()) {
        PrintHelp(commands, err);
        return 2;
    }
    const auto command = std::find_if(commands.begin(), commands.end(),
                                      [&](const Command& c) { return c.name == rest.front(); });
    if (command == commands.end()) {
        err << "Error: unknown command '" << Shown(err, rest.front()) << "' (try --help)\n";
        return 2;
    }
    const Doing doing("running " + std::string(command->name));
    // The command's own name is dropped, so the CommandLine sees only its operands and options.
    CommandLine line(*command, std::span(rest).subspan(1));
    return command->run(line, out, err);
}

}  // namespace tessaly::cli
