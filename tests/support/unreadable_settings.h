#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tessaly::test {

// What may stand where the settings file belongs and cannot be read as one:
// a FIFO, a folder, a device node (1:3, the harmless null device, made in
// the test's own folder) and a regular file over the size a read takes (a
// sparse file of 3 GiB).
enum class Unreadable { Fifo, Folder, Device, OverOneMebibyte };

// Every kind, for tables of cases.
std::span<const Unreadable> AllUnreadable();
const char* NameOf(Unreadable kind);

// Makes `kind` at `path`, where nothing may stand yet; the large file begins
// with `text`. False when it could not be made: device nodes need
// privileges, so a caller skips a Device that fails and fails on any other.
bool MakeUnreadable(Unreadable kind, const std::string& path, std::string_view text = {});

// What the program says of a settings file at `path` of that kind:
// "The settings file PATH cannot be read (REASON): look-ups and launches
// are refused".
std::string UnreadableRefusal(Unreadable kind, const std::string& path);
// The REASON alone: "it is not a regular file", "it is larger than 1048576 bytes".
std::string UnreadableReason(Unreadable kind);

}  // namespace tessaly::test
