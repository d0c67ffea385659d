#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessaly::test {

// A record planted where carving should find it: its first byte (in the
// image, or in the file it lies in) and its location.
struct PlantedRecord {
    std::uint64_t offset = 0;
    std::string location;
};

// A small FAT image (no partition table) made for carving, and where its
// records lie:
// - Temp/index.dat, deleted, and its directory entry taken by an empty
//   Temp/notes.txt since: no file system entry leads to it any more, only
//   its header in the free clusters does;
// - Temp/dump.bin, deleted: records alone in its free clusters;
// - pagefile.sys, live: records at known offsets among other bytes;
// - Cookies/index.dat, live: the index file a search finds.
// Every file lies in clusters of its own, one after another.
struct CarveImage {
    std::string path;       // empty when it could not be made
    std::string missing;    // why not
    std::string lostIndex;  // the bytes of the deleted Temp/index.dat
    std::uint64_t lostIndexAt = 0;
    std::vector<PlantedRecord> freeRecords;  // offsets in the image
    std::string pageFile;                    // the bytes of pagefile.sys
    std::uint64_t pageFileAt = 0;
    std::vector<PlantedRecord> pageRecords;  // offsets in pagefile.sys
    std::string liveIndex;                   // the bytes of Cookies/index.dat
    std::uint64_t liveIndexAt = 0;
};

// Makes the image as `folder`/carve.img (mkfs.fat and mtools).
CarveImage MakeCarveImage(const std::string& folder);

}  // namespace tessaly::test
