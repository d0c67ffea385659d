#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/evidence/source.h"

namespace tessaly {

// One row of the files list: the file's full path (native bytes, never
// re-encoded), its size text as FormatSizeKB gives it (what the saved files
// carry) and its size in bytes (what the list shows, see ShownSizeText).
struct IndexFileRow {
    std::string location;
    std::string sizeText;
    std::uint64_t bytes = 0;
    // A file inside a disk image (its location then is its evidence path):
    // its partition, address, times and whether it is deleted. Null for a
    // file of a folder.
    std::shared_ptr<const Source> inImage = nullptr;
};

}  // namespace tessaly
