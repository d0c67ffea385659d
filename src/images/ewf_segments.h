#pragma once

#include <string>
#include <vector>

namespace tessaly {

// Whether the segment files of an E01 image, all that were found, make a
// whole image: none missing (E01 E02 E04 without E03, or the last one gone)
// and none damaged. An incomplete set reads as zeros where its segments
// are missing, so it must not be read as evidence. `reason` says why not.
bool EwfSegmentsComplete(const std::vector<std::string>& segments, std::string& reason);

}  // namespace tessaly
