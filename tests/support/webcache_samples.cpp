#include "support/webcache_samples.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include "support/temp_dir.h"

namespace tessaly::test {

std::string WebCacheSample(std::string_view which) {
    static std::unique_ptr<TempDir> folder;
    static std::map<std::string, std::string, std::less<>> made;
    if (const auto found = made.find(which); found != made.end()) return found->second;
    const std::filesystem::path gz = std::filesystem::path(TESSALY_WEBCACHE_FIXTURES) /
                                     ("webcache-" + std::string(which) + "-WebCacheV01.dat.gz");
    std::string path;
    std::error_code ec;
    if (std::filesystem::is_regular_file(gz, ec)) {
        if (!folder) folder = std::make_unique<TempDir>();
        std::filesystem::create_directory(folder->file(which), ec);
        path = folder->file(std::string(which) + "/WebCacheV01.dat");
        const std::string command = "gzip -dc '" + gz.string() + "' > '" + path + "'";
        if (std::system(command.c_str()) != 0) path.clear();
    }
    made.emplace(std::string(which), path);
    return path;
}

}  // namespace tessaly::test
