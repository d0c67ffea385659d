/*
 * Console set-up on POSIX: arguments pass through as bytes, SIGPIPE is ignored so writes to a
 * closed pipe fail with EPIPE, and a terminal counts as UTF-8 when the locale's codeset says so.
 */
#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstring>

#include "platform/console.h"

namespace tessaly {

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    // Drops argv[0]; with argc 0 both ends are argv, giving an empty list.
    return {argv + std::min(argc, 1), argv + argc};
}

void PrepareStandardStreams() { std::signal(SIGPIPE, SIG_IGN); }

namespace {

TerminalOutput TerminalOf(int fd) {
    if (::isatty(fd) != 1) return {};
    std::setlocale(LC_CTYPE, "");
    return {true, std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0};
}

}  // namespace

TerminalOutput StandardOutputTerminal() { return TerminalOf(STDOUT_FILENO); }

TerminalOutput StandardErrorTerminal() { return TerminalOf(STDERR_FILENO); }

void EndAsBrokenPipe() {
    std::signal(SIGPIPE, SIG_DFL);
    std::raise(SIGPIPE);
}

}  // namespace tessaly
