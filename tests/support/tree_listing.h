#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace tessaly::test {

// What lies below `folder`, each path relative to it, a symbolic link marked
// " -> link" (and not entered), sorted.
inline std::vector<std::string> TreeListing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        names.push_back(entry.path().lexically_relative(folder).string() +
                        (entry.is_symlink() ? " -> link" : ""));
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace tessaly::test
