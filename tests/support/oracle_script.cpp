/*
 * Runs a format library's Python script through popen, reads all of its standard output, and sorts
 * the result by exit status. Status 3 means the library is absent. Any other nonzero status, or an
 * abnormal end, is a failure. Status 0 yields the output split into lines and tab-separated cells.
 */
#include "support/oracle_script.h"

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

namespace tessaly::test {

OracleOutput RunOracleScript(const std::string& script, const std::vector<std::string>& args,
                             std::string_view missing) {
    OracleOutput out;
    if (!std::filesystem::exists("/usr/bin/python3")) {
        out.why = "/usr/bin/python3 is missing";
        return out;
    }
    std::string command = "/usr/bin/python3 '" + script + "'";
    for (const auto& a : args) command += " '" + a + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        out.why = "cannot start " + command;
        return out;
    }
    std::string text;
    char buf[65536];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) text.append(buf, n);
    const int status = ::pclose(pipe);
    // Exit 3 is tested before the general nonzero case, so a missing library gives a skip reason
    // while `failed` stays false.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3) {
        out.why = std::string(missing) + " is not installed";
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        out.why = "the oracle script failed: " + command;
        out.failed = true;
    } else {
        out.ran = true;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            // A row is added for every line read, so an empty line becomes an empty row rather
            // than being dropped.
            std::vector<std::string>& cells = out.lines.emplace_back();
            std::istringstream in(line);
            for (std::string cell; std::getline(in, cell, '\t');) cells.push_back(cell);
        }
    }
    return out;
}

}  // namespace tessaly::test
