// The build without the Sleuth Kit (Windows): no disk images.
#include "images/disk_image.h"

namespace tessaly {

ImageOpened OpenDiskImage(const std::string&) {
    ImageOpened opened;
    opened.failure = ImageOpened::Failure::NoSupport;
    opened.reason = kNoDiskImages;
    return opened;
}

bool ReadsDiskImages() { return false; }

}  // namespace tessaly
