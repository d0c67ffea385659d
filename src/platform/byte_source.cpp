/*
 * Reads for buffers and slices: a buffer copies from its view, and a slice clamps the request to
 * its length and passes it, shifted by its start, to the source beneath.
 */
#include "platform/byte_source.h"

#include <algorithm>
#include <cstring>

namespace tessaly {

Result<std::size_t> BufferSource::readAt(std::uint64_t offset, std::span<unsigned char> into) {
    if (offset >= data_.size()) return std::size_t{0};
    // For example, with 10 bytes, offset 7 and 8 wanted, 3 bytes are copied.
    const std::size_t n = std::min<std::size_t>(into.size(), data_.size() - offset);
    if (n != 0) std::memcpy(into.data(), data_.data() + offset, n);
    return n;
}

Result<std::size_t> SliceSource::readAt(std::uint64_t offset, std::span<unsigned char> into) {
    if (offset >= length_) return std::size_t{0};
    return whole_.readAt(start_ + offset,
                         into.first(static_cast<std::size_t>(
                             std::min<std::uint64_t>(into.size(), length_ - offset))));
}

}  // namespace tessaly
