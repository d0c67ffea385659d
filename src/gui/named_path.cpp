/*
 * Sorts a path the user names into the kinds the session acts on: ResolveTarget decides folder,
 * image or file inside an image, and only a plain File target is checked further with KindOfPath.
 * It also takes the first local file out of a drag's data.
 */
#include "gui/named_path.h"

#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <optional>

#include "images/target.h"
#include "platform/files.h"

namespace tessaly {

Named NamedBy(const std::string& path) {
    std::string unreadable;
    const std::optional<Target> target = ResolveTarget(path, unreadable);
    if (!target) return {PathNames::Unreadable, path + ": " + unreadable};
    switch (target->kind) {
        case Target::Kind::Folder:
            return {PathNames::Folder, {}};
        case Target::Kind::Image:
            return {PathNames::Image, {}};
        case Target::Kind::ImageFile:
            return {PathNames::ImageFile, {}};
        case Target::Kind::File:
            break;
    }
    // A File target that is not a regular file, or whose kind cannot be found, is reported as
    // Neither.
    const Result<PathKind> kind = KindOfPath(path);
    return {kind && *kind == PathKind::RegularFile ? PathNames::File : PathNames::Neither, {}};
}

std::string DroppedFile(const QMimeData* mime) {
    if (mime == nullptr) return {};
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile()) return QFile::encodeName(url.toLocalFile()).toStdString();
    }
    return {};
}

}  // namespace tessaly
