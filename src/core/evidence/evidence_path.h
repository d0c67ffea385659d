#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/evidence/source.h"

namespace tessaly {

// A file inside a disk image, written as one path that every command takes:
//
//   IMAGE#pN/PATH        the file PATH of partition N (1, 2, ...)
//   IMAGE#/PATH          the image holds one file system and no partition table
//   IMAGE#pN@ADDR/PATH   the same, naming the file by its metadata address
//                        ADDR (MFT entry, inode) as well
//
// PATH joins the names from the file system's root with '/', without a
// leading '/' (a '/' inside a name, which only a damaged file system holds,
// is written %2F). A deleted file always carries its address: a deleted file
// and a live one (or two deleted ones) may share a path, never an address;
// so does a live file whose path a damaged file system lists twice, after
// the first.
//
// The image's own path ends at the first '#' that is followed by
// "pN/", "pN@ADDR/", "@ADDR/" or "/", so a '#' elsewhere in the image's path
// or anywhere in PATH is plain text; an image whose own path holds such a
// sequence is named through another path (a link).
struct EvidencePath {
    std::string image;
    unsigned partition = 0;  // 0: no partition table
    std::optional<std::uint64_t> address;
    std::string path;
    friend bool operator==(const EvidencePath&, const EvidencePath&) = default;
};

// The evidence path `text` names, or nullopt when it names none: no '#' of
// the form above, an empty image or PATH, a partition 0 or a number out of
// range, an empty name inside PATH ("a//b") or a PATH ending in '/'.
std::optional<EvidencePath> ParseEvidencePath(std::string_view text);

// The text ParseEvidencePath reads back as `path`.
std::string FormatEvidencePath(const EvidencePath& path);

// How a source is named to the user: a plain file by its path, a file in an
// image by its evidence path (with the address when it is deleted or shares
// its path).
std::string SourceName(const Source& source);

}  // namespace tessaly
