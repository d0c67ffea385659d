#pragma once

#include <string>

#include "core/app/session.h"

class QMimeData;

// What a path the user names (typed, opened, dropped or given at start-up)
// is, for the session to decide what to do with it.
namespace tessaly {

struct Named {
    PathNames named = PathNames::Neither;
    std::string unreadable;  // why an image cannot be read: "PATH: REASON"
};

// Told as the command line tells it (ResolveTarget): a folder, a disk image,
// a file inside one, a regular file, an image that cannot be read (and why),
// or neither.
Named NamedBy(const std::string& path);

// The local file of a drag, if it carries one.
std::string DroppedFile(const QMimeData* mime);

}  // namespace tessaly
