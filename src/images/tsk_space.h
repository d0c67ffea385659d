#pragma once

// An image's bytes through the Sleuth Kit, for carving: the image read
// whole, the blocks its file systems do not use, and what lies where.

#include <tsk/libtsk.h>

#include <memory>
#include <vector>

#include "core/evidence/image_space.h"

namespace tessaly {

// A partition of the image (or its one file system without a table).
struct SpaceVolume {
    unsigned number = 0;
    std::uint64_t start = 0;    // its first byte in the image
    std::uint64_t length = 0;   // its bytes
    TSK_FS_INFO* fs = nullptr;  // its file system; null when none could be read
};

// The space of the image `img` with `volumes`, whose files `tree` lists;
// all three outlive it.
std::unique_ptr<ImageSpace> MakeTskSpace(TSK_IMG_INFO* img, std::vector<SpaceVolume> volumes,
                                         EvidenceTree& tree);

}  // namespace tessaly
