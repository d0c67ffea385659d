#pragma once

#include <string>
#include <vector>

namespace tessaly::test {

struct CliRun {
    int exitCode = -1;  // -1 when it could not be started or did not exit normally
    int signal = 0;     // the signal that ended it, 0 when it exited
    std::string out;    // standard output, byte for byte (when captured)
    std::string err;
};

// Where tessaly-cli runs and where its standard output goes.
struct CliSetup {
    std::string folder;                    // the working folder; empty: the tests' own
    int stdoutFd = -1;                     // its standard output; -1: captured into CliRun::out
    int stderrFd = -1;                     // its standard error; -1: captured into CliRun::err
    std::vector<std::string> environment;  // NAME=VALUE pairs added to the tests' own
    // Run by root: as the unprivileged user 65534 instead, so that permission
    // checks apply (exit code 125 when the rights cannot be dropped).
    bool asNobody = false;
};

// Runs tessaly-cli (TESSALY_CLI_PATH) with `args` and waits for it,
// capturing both output streams.
CliRun RunCli(const std::vector<std::string>& args);
CliRun RunCli(const std::vector<std::string>& args, const CliSetup& setup);
// Runs tessaly-cli with its standard output open on `path`, opened for
// writing with the further open(2) `flags` (O_CREAT, O_APPEND, ...) as a
// shell's redirection opens it; exitCode -1 when `path` cannot be opened.
CliRun RunCliWritingTo(const std::vector<std::string>& args, const std::string& path, int flags);

// The fields of a line of tab-separated values.
std::vector<std::string> TabFields(const std::string& line);

// The same for another program: `program` with a '/' is its path, else it
// is looked up in PATH (the oracles: fls, icat, ...).
CliRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                  const CliSetup& setup = {});

}  // namespace tessaly::test
