#include "support/unreadable_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <filesystem>

namespace tessaly::test {

namespace {

constexpr std::array kAll{Unreadable::Fifo, Unreadable::Folder, Unreadable::Device,
                          Unreadable::OverOneMebibyte};

bool MakeLargeFile(const std::string& path, std::string_view text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const bool grown = ::ftruncate(fd, off_t{3} << 30) == 0;
    return ::close(fd) == 0 && written && grown;
}

}  // namespace

std::span<const Unreadable> AllUnreadable() { return kAll; }

const char* NameOf(Unreadable kind) {
    switch (kind) {
        case Unreadable::Fifo:
            return "FIFO";
        case Unreadable::Folder:
            return "folder";
        case Unreadable::Device:
            return "device";
        case Unreadable::OverOneMebibyte:
            return "over 1 MiB";
    }
    return "";
}

bool MakeUnreadable(Unreadable kind, const std::string& path, std::string_view text) {
    switch (kind) {
        case Unreadable::Fifo:
            return ::mkfifo(path.c_str(), 0644) == 0;
        case Unreadable::Folder:
            return std::filesystem::create_directory(path);
        case Unreadable::Device:
            return ::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
        case Unreadable::OverOneMebibyte:
            return MakeLargeFile(path, text);
    }
    return false;
}

std::string UnreadableReason(Unreadable kind) {
    return kind == Unreadable::OverOneMebibyte ? "it is larger than 1048576 bytes"
                                               : "it is not a regular file";
}

std::string UnreadableRefusal(Unreadable kind, const std::string& path) {
    return "The settings file " + path + " cannot be read (" + UnreadableReason(kind) +
           "): look-ups and launches are refused";
}

}  // namespace tessaly::test
