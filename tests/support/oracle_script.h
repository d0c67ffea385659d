#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessaly::test {

// What a format library's Python script (tests/oracle/) printed: each line
// split into its tab-separated cells.
struct OracleOutput {
    bool ran = false;  // it ran and exited 0
    std::vector<std::vector<std::string>> lines;
    std::string why;      // why it did not run, or how it failed
    bool failed = false;  // it ran and failed (a test failure, not a missing library)
};

// Runs `/usr/bin/python3 SCRIPT ARGS...`. A script exits 3 when its library
// is missing, which `missing` names ("python3-libesedb (pyesedb)").
OracleOutput RunOracleScript(const std::string& script, const std::vector<std::string>& args,
                             std::string_view missing);

}  // namespace tessaly::test
