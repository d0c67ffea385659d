#pragma once

#include <span>
#include <string>

#include "platform/result.h"

namespace tessaly {

// The media type of content told from its bytes alone, as libmagic tells it
// ("image/gif", "text/html", "application/octet-stream" for bytes it does not
// know, "inode/x-empty" for none). Only looked at: nothing is run, unpacked
// or rendered. The first call loads the type database. Fails with the
// library's reason when it cannot, and with ENOSYS ("type sniffing is
// unavailable in this build") where the build has no libmagic (Windows).
Result<std::string> SniffContentType(std::span<const unsigned char> head);

// How many bytes from the start of a file SniffContentType is given.
inline constexpr std::size_t kSniffBytes = 64 * 1024;

}  // namespace tessaly
