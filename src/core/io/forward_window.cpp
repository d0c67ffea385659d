/*
 * Serves views of a source from one buffer holding the bytes [base_, base_ + held_). view() clips
 * a request to end_ and calls refill() only when the stretch is not wholly held. refill() keeps
 * the held bytes from the stretch's start on and reads only the rest.
 */
#include "core/io/forward_window.h"

#include <algorithm>
#include <cstring>

namespace tessaly {

std::string_view ForwardWindow::view(std::uint64_t offset, std::uint64_t length,
                                     std::size_t readAhead) {
    if (offset >= end_) return {};
    length = std::min(length, end_ - offset);
    if ((offset < base_ || offset + length > base_ + held_) &&
        !refill(offset, length, readAhead != 0 ? readAhead : readAhead_)) {
        return {};
    }
    const std::uint64_t from = offset - base_;
    return {reinterpret_cast<const char*>(buf_.data() + from),
            static_cast<std::size_t>(std::min(length, held_ - from))};
}

bool ForwardWindow::refill(std::uint64_t offset, std::uint64_t length, std::size_t readAhead) {
    // Example: with length 150, readAhead 65536 and 1000 bytes left before end_, want is 1000.
    const auto want = static_cast<std::size_t>(
        std::min(std::max<std::uint64_t>(length, readAhead), end_ - offset));
    std::size_t kept = 0;
    if (offset >= base_ && offset < base_ + held_) {
        kept = static_cast<std::size_t>(base_ + held_ - offset);
        std::memmove(buf_.data(), buf_.data() + (offset - base_), kept);
    }
    if (buf_.size() < want) buf_.resize(want);
    const Result<std::size_t> got =
        source_.readAt(offset + kept, {buf_.data() + kept, want - kept});
    // Dropping all held bytes makes the next view refill from scratch.
    if (!got) {
        error_ = got.error();
        failedAt_ = offset + kept;
        base_ = held_ = 0;
        return false;
    }
    base_ = offset;
    held_ = kept + *got;
    return true;
}

}  // namespace tessaly
