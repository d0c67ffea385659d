#include "platform/result.h"

#include <cerrno>
#include <system_error>

namespace tessaly {

SystemError SystemError::FromNumber(int number) {
    return {number, std::generic_category().message(number)};
}

SystemError SystemError::TooLarge(std::size_t maxBytes) {
    return {EFBIG, "it is larger than " + std::to_string(maxBytes) + " bytes"};
}

}  // namespace tessaly
