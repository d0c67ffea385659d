// tessaly-sample, the writer of the sample `make run` opens: --help is no
// file name; --profile writes a folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace tessaly {
namespace {

// Each case runs the sample writer in a child process whose working folder is a fresh temp folder
// holding only a placeholder "out". It then checks the exit code and the names of the entries the
// run added.
TEST(SampleWriter, OptionsAreNoFileNames) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::vector<std::string> written;  // what the folder holds afterwards
    };
    // "--help" and "-h" must exit 0 and create no file named after them. "./-dash.dat" is how a
    // file name starting with a dash is given. "--profile" without a value exits 2.
    const Case cases[] = {
        {{"--help"}, 0, {}},
        {{"-h"}, 0, {}},
        {{"--bogus"}, 2, {}},
        {{}, 2, {}},
        {{"./-dash.dat"}, 0, {"-dash.dat"}},
        {{"--profile", "user"}, 0, {"user"}},
        {{"--profile"}, 2, {}},
    };
    for (const Case& c : cases) {
        // Failures are labelled by the case's first argument, or "(none)" for the empty argument
        // list.
        SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args.front());
        test::TempDir dir;
        dir.write("out", "");
        // The chdir and the exec happen in a child, so the test process keeps its own working
        // folder.
        const test::ChildEnd end = test::RunInChild([&] {
            // Returning 127 on a failed chdir makes the exit code differ from every case's
            // expected value.
            if (::chdir(dir.path().c_str()) != 0) return 127;
            // argv[0] is the program's path. The const_casts only satisfy execv's `char*` array,
            // and the strings stay alive in `c` until the exec.
            std::vector<char*> argv{const_cast<char*>(TESSALY_SAMPLE_PATH)};
            for (const auto& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
            // execv requires the argument array to end with a null pointer.
            argv.push_back(nullptr);
            ::execv(TESSALY_SAMPLE_PATH, argv.data());
            // Reached only when execv fails.
            return 127;
        });
        EXPECT_EQ(end.exitCode, c.exitCode);
        std::vector<std::string> names;
        // Directory order is unspecified, but each case expects at most one name, so the
        // comparison does not depend on it.
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
            if (e.path().filename() != "out") names.push_back(e.path().filename().string());
        }
        EXPECT_EQ(names, c.written);
    }
}

}  // namespace
}  // namespace tessaly
