#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/records/record.h"

namespace tessaly {

// The times a file system keeps for a file, each as a FILETIME (to 100 ns;
// local and without a zone where the file system stores local time, as FAT
// does); unset where the file system keeps no such time.
struct FileTimes {
    StoredTime created;
    StoredTime modified;  // the content
    StoredTime accessed;
    StoredTime changed;  // the metadata (NTFS: the MFT entry)
};

// One file system inside an image.
struct Partition {
    // 1, 2, ... in the order of the partition table; 0 when the image holds a
    // file system without a table.
    unsigned number = 0;
    std::uint64_t start = 0;  // its first byte in the image
    std::string fileSystem;   // "ntfs", "fat16", "ext4", ...
};

// What is read: a file of a folder, or a file inside a disk image.
struct Source {
    enum class Kind : std::uint8_t { File, ImageFile };
    Kind kind = Kind::File;
    // ImageFile: the image as it was named (an E01's or a split image's first
    // segment, or a device).
    std::string image;
    // File: the file's path. ImageFile: the path inside the file system,
    // names joined by '/', without a leading '/'; the names as the file
    // system gives them (UTF-8), a deleted FAT name with its lost first
    // letter as '_'.
    std::string path;
    Partition partition;                   // ImageFile
    std::optional<std::uint64_t> address;  // the metadata address: MFT entry, inode, ...
    bool deleted = false;  // ImageFile: only what the file system still records of it
    // ImageFile: a live file of the same path came first (a damaged folder
    // can list a name twice), so this one is named by its address too.
    bool sharesPath = false;
    std::uint64_t size = 0;
    FileTimes times;
};

}  // namespace tessaly
