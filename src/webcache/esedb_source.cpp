/*
 * Adapts a ByteSource to libbfio's callbacks so that libesedb reads through it. A SourceState,
 * handed to libbfio as an opaque intptr_t*, holds the source, the shared error slot and the read
 * position. Open resets the position, Read and Seek move it, and writing is refused.
 * NewSourceHandle gives the state to the handle, which frees it through FreeState, and
 * TakeErrorText turns a libesedb error into text and frees it.
 */
#include "webcache/esedb_source.h"

#include <cstdio>
#include <limits>
#include <new>
#include <vector>

namespace tessaly::webcache {

namespace {

// The state of one handle: where it reads, and where the next read starts.
struct SourceState {
    // Neither pointer is owned: both belong to the caller of NewSourceHandle, and clones share
    // them.
    ByteSource* source;
    SourceError* readError;
    std::uint64_t position = 0;
    bool open = false;
};

SourceState* State(intptr_t* io) { return reinterpret_cast<SourceState*>(io); }

int FreeState(intptr_t** io, libbfio_error_t** /*error*/) {
    if (io == nullptr) return -1;
    delete State(*io);
    *io = nullptr;
    return 1;
}

// The clone copies only the source and the error slot, so it starts closed at position 0. A null
// `from` clones into nothing and still succeeds, and `*to` must be empty on entry.
int CloneState(intptr_t** to, intptr_t* from, libbfio_error_t** /*error*/) {
    if (to == nullptr || *to != nullptr) return -1;
    if (from == nullptr) return 1;
    auto* clone = new (std::nothrow) SourceState{State(from)->source, State(from)->readError};
    if (clone == nullptr) return -1;
    *to = reinterpret_cast<intptr_t*>(clone);
    return 1;
}

// Each open starts reading again from offset 0.
int Open(intptr_t* io, int accessFlags, libbfio_error_t** /*error*/) {
    if (io == nullptr || (accessFlags & LIBBFIO_ACCESS_FLAG_WRITE) != 0 ||
        (accessFlags & LIBBFIO_ACCESS_FLAG_TRUNCATE) != 0) {
        return -1;
    }
    State(io)->open = true;
    State(io)->position = 0;
    return 1;
}

int Close(intptr_t* io, libbfio_error_t** /*error*/) {
    if (io == nullptr) return -1;
    State(io)->open = false;
    return 0;
}

ssize_t Read(intptr_t* io, uint8_t* buffer, size_t size, libbfio_error_t** /*error*/) {
    if (io == nullptr || buffer == nullptr || !State(io)->open ||
        size > static_cast<size_t>(std::numeric_limits<ssize_t>::max())) {
        return -1;
    }
    SourceState& s = *State(io);
    const Result<std::size_t> got = s.source->readAt(s.position, {buffer, size});
    if (!got) {
        // Only the first error is kept, so a later failure never overwrites an earlier reason.
        if (s.readError->number == 0) *s.readError = got.error();
        return -1;
    }
    // A short read advances the position only by the bytes actually read.
    s.position += *got;
    return static_cast<ssize_t>(*got);
}

ssize_t Write(intptr_t* /*io*/, const uint8_t* /*buffer*/, size_t /*size*/,
              libbfio_error_t** /*error*/) {
    return -1;
}

off64_t Seek(intptr_t* io, off64_t offset, int whence, libbfio_error_t** /*error*/) {
    if (io == nullptr) return -1;
    SourceState& s = *State(io);
    const auto size = static_cast<off64_t>(
        std::min<std::uint64_t>(s.source->size(), std::numeric_limits<off64_t>::max()));
    off64_t base = 0;
    if (whence == SEEK_CUR) {
        base = static_cast<off64_t>(s.position);
    } else if (whence == SEEK_END) {
        base = size;
    } else if (whence != SEEK_SET) {
        return -1;
    }
    // The new position may neither go below 0 nor overflow. For example, from position 100,
    // SEEK_CUR with -150 fails and leaves the position unchanged. A position past the end is
    // allowed, and reads there are left to the source.
    if ((offset < 0 && base < -offset) ||
        (offset > 0 && base > std::numeric_limits<off64_t>::max() - offset)) {
        return -1;
    }
    s.position = static_cast<std::uint64_t>(base + offset);
    return base + offset;
}

int Exists(intptr_t* io, libbfio_error_t** /*error*/) { return io != nullptr ? 1 : -1; }

int IsOpen(intptr_t* io, libbfio_error_t** /*error*/) {
    if (io == nullptr) return -1;
    return State(io)->open ? 1 : 0;
}

int GetSize(intptr_t* io, size64_t* size, libbfio_error_t** /*error*/) {
    if (io == nullptr || size == nullptr) return -1;
    *size = State(io)->source->size();
    return 1;
}

}  // namespace

libbfio_handle_t* NewSourceHandle(ByteSource& source, SourceError& readError) {
    auto* state = new (std::nothrow) SourceState{&source, &readError};
    if (state == nullptr) return nullptr;
    libbfio_handle_t* handle = nullptr;
    libbfio_error_t* error = nullptr;
    // The handle owns the state from here on, and frees it with itself.
    if (libbfio_handle_initialize(&handle, reinterpret_cast<intptr_t*>(state), &FreeState,
                                  &CloneState, &Open, &Close, &Read, &Write, &Seek, &Exists,
                                  &IsOpen, &GetSize, LIBBFIO_FLAG_IO_HANDLE_MANAGED, &error) != 1) {
        // The handle did not take the state, so it is freed here.
        libbfio_error_free(&error);
        delete state;
        return nullptr;
    }
    return handle;
}

void FreeSourceHandle(libbfio_handle_t* handle) {
    if (handle == nullptr) return;
    libbfio_error_t* error = nullptr;
    libbfio_handle_free(&handle, &error);
    libbfio_error_free(&error);
}

std::string TakeErrorText(libesedb_error_t*& error) {
    if (error == nullptr) return {};
    // The buffer grows fourfold from 4 KiB, trying 4, 16, 64 and 256 KiB and then 1 MiB. A text
    // that does not fit in 1 MiB with room to spare gives the fixed text below. The error is freed
    // on both paths.
    std::vector<char> text(4096);
    for (;;) {
        const int n = libesedb_error_backtrace_sprint(error, text.data(), text.size());
        if (n >= 0 && static_cast<std::size_t>(n) + 1 < text.size()) {
            libesedb_error_free(&error);
            // The count takes the final NUL in.
            const std::string_view written(text.data(), static_cast<std::size_t>(n));
            return std::string(written.substr(0, written.find('\0')));
        }
        if (text.size() >= (std::size_t{1} << 20)) break;
        text.resize(text.size() * 4);
    }
    libesedb_error_free(&error);
    return "an error the library could not describe";
}

}  // namespace tessaly::webcache
