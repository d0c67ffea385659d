/*
 * Converts paths between the program's UTF-8 and the system's UTF-16, puts them in the long "\\?\"
 * form, maps Win32 error codes onto error numbers, and opens or walks down paths without following
 * reparse points. Wide feeds LongPath, which OpenShared and PathBelow use for each call they make
 * into the system. LastError reads the thread's last error, so it has to be called right after the
 * call that failed.
 */
#include "platform/win32/win32_text.h"

#include <cerrno>

namespace tessaly::win32 {

// Two passes: the first call, with no buffer, returns the count of UTF-16 units needed, and the
// second fills a string of exactly that size. Empty input returns early because a zero length
// makes the call fail. If the first call fails, n is 0 and the result is empty.
std::wstring Wide(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int n =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

std::string Narrow(std::wstring_view utf16) {
    if (utf16.empty()) return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()),
                                        nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), narrow.data(),
                          n, nullptr, nullptr);
    return narrow;
}

std::wstring LongPath(std::string_view utf8) {
    std::wstring path = Wide(utf8);
    for (wchar_t& c : path) {
        if (c == L'/') c = L'\\';
    }
    if (path.starts_with(L"\\\\?\\") || path.empty()) return path;
    // Without a buffer the call returns the size including the final NUL, and with one it returns
    // the length without it. So got < size means the whole path fit, and resize drops the NUL. For
    // example, "a.txt" in current folder C:\work ends as "\\?\C:\work\a.txt". If either call
    // fails, the path stays as it was.
    const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size != 0) {
        std::wstring full(size, L'\0');
        const DWORD got = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
        if (got != 0 && got < size) {
            full.resize(got);
            path = std::move(full);
        }
    }
    if (path.starts_with(L"\\\\.\\")) return path;  // a device stays as named
    if (path.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + path.substr(2);
    return L"\\\\?\\" + path;
}

SystemError FromCode(DWORD code) {
    int number = EIO;
    // Any code not listed here becomes EIO.
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
            number = ENOENT;
            break;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            number = EACCES;
            break;
        case ERROR_DIRECTORY:
            number = ENOTDIR;
            break;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            number = ENOMEM;
            break;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            number = ENOSPC;
            break;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            number = EEXIST;
            break;
        case ERROR_WRITE_PROTECT:
            number = EROFS;
            break;
        case ERROR_FILENAME_EXCED_RANGE:
            number = ENAMETOOLONG;
            break;
        case ERROR_INVALID_PARAMETER:
            number = EINVAL;
            break;
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:
            number = EPIPE;
            break;
        default:
            break;
    }
    return SystemError::FromNumber(number);
}

SystemError LastError() { return FromCode(::GetLastError()); }

Handle OpenShared(std::string_view utf8, DWORD flags) {
    // FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened as well. OPEN_EXISTING never creates a
    // file, so a missing path gives a handle that tests false.
    return Handle(::CreateFileW(LongPath(utf8).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr));
}

bool IsPlainName(std::string_view name) {
    // The set is built with its length, 4, so that NUL is one of the characters searched for.
    // Built from the bare literal, it would end before the NUL.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

// Each prefix is checked as it is built, so a link at any depth is refused, the last name
// included. For folder "C:\x" and names {"a", "b.txt"}, "C:\x\a" must be a folder and no reparse
// point, and then "C:\x\a\b.txt" must exist and be no reparse point. The folder itself is never
// checked, and an empty `names` returns it unchanged.
Result<std::string> PathBelow(const std::string& folder, std::span<const std::string> names) {
    std::string path = folder;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!IsPlainName(names[i])) return SystemError{EINVAL, "Not a plain name"};
        if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
        path += names[i];
        const DWORD attributes = ::GetFileAttributesW(LongPath(path).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) return LastError();
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            return SystemError{ELOOP, "It is a symbolic link, which is not followed"};
        }
        if (i + 1 < names.size() && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            return SystemError::FromNumber(ENOTDIR);
        }
    }
    return path;
}

}  // namespace tessaly::win32
