#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/export_folder.h"
#include "platform/win32/win32_text.h"

namespace tessaly {
namespace {

SystemError NotPlain() { return {EINVAL, "Not a plain name"}; }

// The folder `path` itself (a reparse point is not followed), held open so
// that it stays where it is.
HANDLE OpenFolder(const std::string& path) {
    return ::CreateFileW(win32::LongPath(path).c_str(), FILE_LIST_DIRECTORY,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

std::string Child(const std::string& folder, std::string_view name) {
    std::string path = folder;
    if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
    path += name;
    return path;
}

FILETIME ToFileTime(const UnixTime& t) {
    constexpr std::int64_t kEpochSeconds = 11'644'473'600;  // 1601-01-01 to 1970-01-01
    const auto ticks =
        static_cast<std::uint64_t>((t.seconds + kEpochSeconds) * 10'000'000 + t.nanoseconds / 100);
    return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

}  // namespace

ExportFolder::~ExportFolder() { ::CloseHandle(folder_); }

Result<std::unique_ptr<ExportFolder>> ExportFolder::Open(const std::string& path) {
    if (!::CreateDirectoryW(win32::LongPath(path).c_str(), nullptr) &&
        ::GetLastError() != ERROR_ALREADY_EXISTS) {
        return win32::LastError();
    }
    // The user's folder may be reached through a link: it is opened as named.
    const HANDLE folder = ::CreateFileW(win32::LongPath(path).c_str(), FILE_LIST_DIRECTORY,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return win32::LastError();
    std::unique_ptr<ExportFolder> made(new ExportFolder(folder));
    made->path_ = path;
    return made;
}

Result<std::unique_ptr<ExportFolder>> ExportFolder::subfolder(std::string_view name) {
    if (!win32::IsPlainName(name)) return NotPlain();
    const std::string path = Child(path_, name);
    if (!::CreateDirectoryW(win32::LongPath(path).c_str(), nullptr) &&
        ::GetLastError() != ERROR_ALREADY_EXISTS) {
        return win32::LastError();
    }
    const DWORD attributes = ::GetFileAttributesW(win32::LongPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return win32::LastError();
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return SystemError::FromNumber(EEXIST);
    }
    const HANDLE folder = OpenFolder(path);
    if (folder == INVALID_HANDLE_VALUE) return win32::LastError();
    std::unique_ptr<ExportFolder> made(new ExportFolder(folder));
    made->path_ = path;
    return made;
}

Result<std::unique_ptr<NewFile>> ExportFolder::create(std::string_view name) {
    if (!win32::IsPlainName(name)) return NotPlain();
    // CREATE_NEW fails on any name that is taken; the reparse point flag keeps
    // a link planted there from being followed to make its target.
    const HANDLE file =
        ::CreateFileW(win32::LongPath(Child(path_, name)).c_str(), GENERIC_WRITE, 0, nullptr,
                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return win32::LastError();
    return std::unique_ptr<NewFile>(new NewFile(file));
}

Result<void> ExportFolder::remove(std::string_view name) {
    if (!win32::IsPlainName(name)) return NotPlain();
    if (!::DeleteFileW(win32::LongPath(Child(path_, name)).c_str())) return win32::LastError();
    return {};
}

NewFile::~NewFile() {
    if (open_) ::CloseHandle(file_);
}

Result<void> NewFile::write(std::span<const unsigned char> bytes) {
    while (!bytes.empty()) {
        const auto want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD done = 0;
        if (!::WriteFile(file_, bytes.data(), want, &done, nullptr)) return win32::LastError();
        bytes = bytes.subspan(done);
    }
    return {};
}

Result<void> NewFile::setTimes(std::optional<UnixTime> accessed, std::optional<UnixTime> modified) {
    FILETIME a{}, m{};
    if (accessed) a = ToFileTime(*accessed);
    if (modified) m = ToFileTime(*modified);
    if (!::SetFileTime(file_, nullptr, accessed ? &a : nullptr, modified ? &m : nullptr)) {
        return win32::LastError();
    }
    return {};
}

Result<void> NewFile::finish() {
    open_ = false;
    if (!::CloseHandle(file_)) return win32::LastError();
    return {};
}

}  // namespace tessaly
