#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/evidence/evidence_tree.h"

namespace tessaly {

// An image opened, or why not.
struct ImageOpened {
    enum class Failure {
        None,
        NotAnImage,  // neither a known image format nor a partition table or file system
        Unreadable,  // an image that cannot be opened (a missing segment, ...)
        NoSupport,   // this build reads no disk images
    };
    std::unique_ptr<EvidenceTree> tree;  // when Failure::None
    Failure failure = Failure::None;
    std::string reason;  // why, when it failed
};

// Opens `path` read only as a disk image, recognised by its content: a raw
// image (a partitioned disk or one file system), the first segment of a split
// raw image (.001, .000, .aa: the others are found beside it), an E01 (its
// other segments likewise), VHD, VMDK or AFF, or a block device. Partitions
// of DOS and GPT tables, or the one file system without a table, are opened
// here; one that cannot be is a problem the tree's walk reports.
ImageOpened OpenDiskImage(const std::string& path);

// True when this build can read disk images.
bool ReadsDiskImages();

// What a build that reads no disk images says of a file that may be one.
inline constexpr std::string_view kNoDiskImages = "this build of Tessaly reads no disk images";

}  // namespace tessaly
