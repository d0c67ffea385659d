#include <cerrno>

#include "platform/content_type.h"

namespace tessaly {

// Debian's MinGW has no libmagic.
Result<std::string> SniffContentType(std::span<const unsigned char>) {
    return SystemError{ENOSYS, "type sniffing is unavailable in this build"};
}

}  // namespace tessaly
