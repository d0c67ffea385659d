#include <magic.h>

#include <cerrno>
#include <memory>
#include <string>

#include "platform/content_type.h"

namespace tessaly {
namespace {

struct CloseMagic {
    void operator()(magic_t cookie) const { magic_close(cookie); }
};

// A handle of libmagic serves one thread at a time: one for each.
struct Magic {
    std::unique_ptr<magic_set, CloseMagic> cookie;
    std::string failure;  // why the database could not be loaded
};

Magic LoadMagic() {
    // The type alone; never look into compressed content (which may start
    // another program).
    Magic magic{std::unique_ptr<magic_set, CloseMagic>(magic_open(MAGIC_MIME_TYPE)), {}};
    if (!magic.cookie) {
        magic.failure = "cannot start libmagic";
    } else if (magic_load(magic.cookie.get(), nullptr) != 0) {
        const char* why = magic_error(magic.cookie.get());
        magic.failure = std::string("cannot load the file type database: ") +
                        (why != nullptr ? why : "unknown reason");
    }
    return magic;
}

}  // namespace

Result<std::string> SniffContentType(std::span<const unsigned char> head) {
    thread_local const Magic magic = LoadMagic();
    if (!magic.failure.empty()) return SystemError{EIO, magic.failure};
    const char* type = magic_buffer(magic.cookie.get(), head.data(), head.size());
    if (type == nullptr) {
        const char* why = magic_error(magic.cookie.get());
        return SystemError{EIO, why != nullptr ? why : "libmagic gave no type"};
    }
    return std::string(type);
}

}  // namespace tessaly
