/*
 * Starts a program in a child process with chosen arguments, extra environment entries, a working
 * folder and output descriptors, then waits for it. It reports the exit code or signal together
 * with any captured output. Streams that are not sent to a given descriptor go to files in a fresh
 * temporary folder, which are read back after the wait. When root asks for asNobody, a
 * hand-written fork drops to uid and gid 65534 before exec; every other run uses posix_spawnp.
 */
#include "support/run_cli.h"

#include <fcntl.h>
#include <grp.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "support/temp_dir.h"

extern char** environ;

namespace tessaly::test {

// The same run with a default CliSetup: both streams captured, the tests' own folder, and the
// tests' own environment.
CliRun RunCli(const std::vector<std::string>& args) { return RunCli(args, CliSetup{}); }

namespace {

constexpr uid_t kNobody = 65534;

// Starts `program` (looked up in PATH when it holds no '/') as `setup` says,
// with its output streams into the files `outPath` and `errPath` where
// `setup` gives no descriptor; the process, or -1.
pid_t Start(const std::string& program, const std::vector<std::string>& args, const CliSetup& setup,
            const std::string& outPath, const std::string& errPath) {
    // argv[0] is the program name as given, followed by the arguments and the null pointer that
    // exec requires at the end.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The additions first: the first of two equal names is the one taken.
    std::vector<char*> env;
    for (const auto& e : setup.environment) env.push_back(const_cast<char*>(e.c_str()));
    for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
    env.push_back(nullptr);

    // Only root can change its uid, so for any other user asNobody is ignored and the spawn path
    // below runs.
    if (setup.asNobody && ::geteuid() == 0) {
        // Only calls that are safe between fork and exec in a program with threads.
        const pid_t pid = ::fork();
        // The parent returns the child's pid at once; everything after this line runs only in the
        // child.
        if (pid != 0) return pid;
        const int out = setup.stdoutFd >= 0
                            ? setup.stdoutFd
                            : ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        const int err = setup.stderrFd >= 0
                            ? setup.stderrFd
                            : ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        // Any failure to open or redirect ends the child with 127, which the parent sees as an
        // ordinary exit code.
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(127);
        if (!setup.folder.empty() && ::chdir(setup.folder.c_str()) != 0) ::_exit(127);
        // setgroups and setgid must come before setuid, because once the uid is 65534 the process
        // may no longer change its groups.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
            ::_exit(125);
        }
        ::execvpe(program.c_str(), argv.data(), env.data());
        ::_exit(127);
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (setup.stdoutFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, setup.stdoutFd, 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT, 0644);
    }
    if (setup.stderrFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, setup.stderrFd, 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT, 0644);
    }
    if (!setup.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, setup.folder.c_str());
    pid_t pid = 0;
    // posix_spawnp returns an error number instead of setting errno; any nonzero value becomes -1,
    // so RunProgram returns the default CliRun with exitCode -1.
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

}  // namespace

CliRun RunCli(const std::vector<std::string>& args, const CliSetup& setup) {
    return RunProgram(TESSALY_CLI_PATH, args, setup);
}

CliRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                  const CliSetup& setup) {
    TempDir dir;
    const std::string outPath = dir.file("out"), errPath = dir.file("err");
    CliRun run;
    const pid_t pid = Start(program, args, setup, outPath, errPath);
    if (pid < 0) return run;
    int status = 0;
    // A wait interrupted by a signal is retried; any other error gives up and returns the default
    // run.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return run;
    }
    // A terminated child either exited or was signalled, so exitCode stays -1 when it was killed
    // and signal stays 0 when it exited.
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    // When a descriptor was given, the child wrote there and no file was made, so none is read.
    if (setup.stdoutFd < 0) run.out = dir.read("out");
    if (setup.stderrFd < 0) run.err = dir.read("err");
    return run;
}

CliRun RunCliWritingTo(const std::vector<std::string>& args, const std::string& path, int flags) {
    // O_CLOEXEC keeps this descriptor out of unrelated children; the child still gets the stream
    // on descriptor 1, because dup2 clears the flag on the copy it makes.
    const int out = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | flags, 0644);
    if (out < 0) return {};
    CliSetup setup;
    setup.stdoutFd = out;
    CliRun run = RunCli(args, setup);
    ::close(out);
    return run;
}

std::vector<std::string> TabFields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    // Each tab closes a field, and the text after the last tab always adds one more: "a\t\tb"
    // gives {"a","","b"}, "a\t" gives {"a",""}, and "" gives {""}.
    for (std::size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1) {
        fields.push_back(line.substr(at, tab - at));
    }
    fields.push_back(line.substr(at));
    return fields;
}

}  // namespace tessaly::test
