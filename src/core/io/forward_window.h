#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/byte_source.h"

namespace tessaly {

// A source read forward: a view of any stretch, refilled from the source
// when the stretch is not held. A refill keeps what it holds from the
// stretch's start on and reads only the rest, so views that move forward
// read each byte once, however much they overlap.
class ForwardWindow {
  public:
    // Views end at `end` (the source's length, or less); a refill reads at
    // least `readAhead` bytes where there are so many.
    ForwardWindow(ByteSource& source, std::uint64_t end, std::size_t readAhead)
        : source_(source), end_(end), readAhead_(readAhead) {}

    // The bytes [offset, offset + length), fewer at the end (or when the
    // source has shrunk); empty with error() set when the read failed. A
    // refill reads at least `readAhead` bytes (the constructor's when 0).
    // The view is valid until the next call.
    std::string_view view(std::uint64_t offset, std::uint64_t length, std::size_t readAhead = 0);
    // Why the last read failed; number 0 when none did.
    const SystemError& error() const { return error_; }
    // Where the read that failed began.
    std::uint64_t failedAt() const { return failedAt_; }
    std::uint64_t end() const { return end_; }

  private:
    bool refill(std::uint64_t offset, std::uint64_t length, std::size_t readAhead);

    ByteSource& source_;
    std::uint64_t end_;
    std::size_t readAhead_;
    std::vector<unsigned char> buf_;
    std::uint64_t base_ = 0;
    std::uint64_t held_ = 0;
    SystemError error_;
    std::uint64_t failedAt_ = 0;
};

}  // namespace tessaly
