// tessaly-sample OUT: writes the bundled sample index.dat that `make run`
// opens, creating OUT's folder when needed. tessaly-sample --profile FOLDER
// writes a user's cache and cookie folders with their files below FOLDER
// (the tests' profile: found, missing, mistyped and hostile files). --help
// shows the usage.
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "support/ie_profile.h"
#include "support/index_dat_writer.h"

int main(int argc, char** argv) {
    constexpr const char* kUsage =
        "Usage: tessaly-sample OUT\n"
        "       tessaly-sample --profile FOLDER\n";
    const std::string_view first = argc > 1 ? argv[1] : "";
    if (argc == 2 && (first == "--help" || first == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    if (argc == 3 && first == "--profile") {
        try {
            tessaly::test::WriteIeProfile(argv[2]);
        } catch (const std::exception& e) {
            std::cerr << "Error: " << e.what() << "\n";
            return 1;
        }
        return 0;
    }
    // A name that begins with '-' is taken for an option: "./-x" writes it.
    if (argc != 2 || first.starts_with('-')) {
        std::cerr << kUsage;
        return 2;
    }
    const std::filesystem::path out(argv[1]);
    std::error_code ec;
    if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path(), ec);
    if (ec) {
        std::cerr << "Error: cannot create " << out.parent_path().string() << ": " << ec.message()
                  << "\n";
        return 1;
    }
    const auto entries = tessaly::test::GenerateIndexDatEntries(400, 20130310);
    if (!tessaly::test::WriteIndexDat(out.string(), entries, {2, 7})) {
        std::cerr << "Error: cannot write " << out.string() << "\n";
        return 1;
    }
    return 0;
}
