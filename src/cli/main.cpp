// tessaly-cli: the scripting front end. It shares the core with the window,
// reads the settings file where a command needs it, and never writes the
// settings or the log.
#include <unistd.h>

#include <array>
#include <cerrno>
#include <iostream>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "cli/commands.h"
#include "cli/doing.h"
#include "cli/output.h"
#include "platform/console.h"
#include "platform/fd_stream.h"
#include "platform/safe_save.h"

namespace {

using namespace tessaly::cli;

// Every command, in the order --help lists them (see Command for adding one).
constexpr std::array kCommands{
    Command{"extract", kExtractUsage, &RunExtract},
    Command{"find", kFindUsage, &RunFind},
    Command{"address", kAddressUsage, &RunAddress},
    Command{"records", kRecordsUsage, &RunRecords},
    Command{"report", kReportUsage, &RunReport},
    Command{"carve", kCarveUsage, &RunCarve},
    Command{"cookies", kCookiesUsage, &RunCookies},
    Command{"cache-export", kCacheExportUsage, &RunCacheExport},
};

// Runs the command line with the standard streams set up; the exit code.
int Run(const std::vector<std::string>& arguments) {
    // A standard output that is a disk (`> /dev/sdb`) gets nothing at all.
    if (const std::string refusal = tessaly::DeviceRefusal(STDOUT_FILENO); !refusal.empty()) {
        std::cerr << "Error: cannot write standard output: " << Shown(std::cerr, refusal) << "\n";
        return 1;
    }
    tessaly::FdStreamBuf outBuffer(STDOUT_FILENO);
    std::ostream out(&outBuffer);
    if (const tessaly::TerminalOutput terminal = tessaly::StandardOutputTerminal();
        terminal.isTerminal) {
        MarkTerminal(out, terminal.utf8);
    }
    const int code = RunCommandLine(kCommands, arguments, out, std::cerr);
    out.flush();
    if (const int error = outBuffer.error(); error != 0) {
        if (error == EPIPE) {
            // The reader of the standard output has gone (`| head`): end as
            // every program in a pipeline does then, quietly, by SIGPIPE.
            tessaly::EndAsBrokenPipe();
        }
        std::cerr << "Error: cannot write standard output: "
                  << std::generic_category().message(error) << "\n";
        return 1;
    }
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    // A write to a pipe or FIFO whose reader has gone fails with EPIPE instead
    // of ending the program on the spot, so that a save can clean up and say
    // what happened.
    tessaly::PrepareStandardStreams();
    // Names in messages are shown as on the standard output, and a message
    // stays one line.
    if (const tessaly::TerminalOutput terminal = tessaly::StandardErrorTerminal();
        terminal.isTerminal) {
        MarkTerminal(std::cerr, terminal.utf8);
    } else {
        MarkMessages(std::cerr);
    }
    try {
        return Run(tessaly::Utf8Arguments(argc, argv));
    } catch (const std::bad_alloc&) {
        // On the way here every piece of work let go of what it held, and a
        // save removed its new file: the name shown has room again.
        std::cerr << "Error: out of memory while ";
        try {
            std::cerr << Shown(std::cerr, WhatWasBeingDone());
        } catch (const std::bad_alloc&) {
            std::cerr << WhatWasBeingDone();
        }
        std::cerr << "\n";
        return 1;
    }
}
