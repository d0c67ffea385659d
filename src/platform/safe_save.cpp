#include "platform/safe_save.h"

namespace tessaly {

std::string ReadFileConflict(const FileIdentity& output, std::span<const std::string> readFrom) {
    for (const std::string& path : readFrom) {
        const std::optional<FileIdentity> read = IdentityOfPath(path);
        if (!read) continue;
        if (*read == output) return "It is the file being read (" + path + ")";
        if (output.holds == read->volume) {
            return "It is the disk that holds the file being read (" + path + ")";
        }
    }
    return {};
}

}  // namespace tessaly
