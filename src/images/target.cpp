/*
 * Decides what a path the user gives names (a folder, a plain file, a disk image, or a file inside
 * one reached by an evidence path), opening the image only when needed. Target::readFrom and
 * FilesReadFor give the files a save must not overwrite. OpenSource reads either a plain file or a
 * file of an opened tree. FilesBesideOf keeps the resolved Target, so that the image's tree stays
 * open for both its inner FilesBeside and openIndex.
 */
#include "images/target.h"

#include <array>

#include "core/evidence/name_rules.h"
#include "images/disk_image.h"
#include "platform/files.h"

namespace tessaly {
namespace {

// Whether the file at `path` begins as a kind of file Tessaly reads (an
// index file): such a file is read as it is, never taken for an image.
bool BeginsAsKnownFile(const std::string& path) {
    // A path that cannot be opened is not a known file, so it goes on to image detection.
    const auto source = OpenFileSource(path);
    if (!source) return false;
    std::array<unsigned char, kContentHeadBytes> head{};
    const Result<std::size_t> got = (*source)->readAt(0, head);
    // Only the bytes actually read are matched, so a file shorter than kContentHeadBytes is judged
    // by what it holds.
    return got && RuleForContent({reinterpret_cast<const char*>(head.data()), *got}) != nullptr;
}

}  // namespace

std::vector<std::string> Target::readFrom() const {
    // An image's segments come from its tree; a folder or a plain file gives just the path as
    // given.
    if (tree) return tree->files();
    return {path};
}

std::optional<Target> ResolveTarget(const std::string& path, std::string& error) {
    Target target;
    target.path = path;
    if (const Result<PathKind> kind = KindOfPath(path)) {
        if (*kind == PathKind::Folder) {
            target.kind = Target::Kind::Folder;
            return target;
        }
        // Other kinds stay a File for the readers to refuse, and a file that begins as an index
        // file is never tried as an image.
        if (*kind == PathKind::Other ||
            (*kind == PathKind::RegularFile && BeginsAsKnownFile(path))) {
            return target;
        }
        ImageOpened opened = OpenDiskImage(path);
        // Only an unreadable image is an error here; NotAnImage leaves tree null and the path
        // stays a plain File.
        if (opened.failure == ImageOpened::Failure::Unreadable) {
            error = opened.reason;
            return std::nullopt;
        }
        if (opened.tree) {
            target.kind = Target::Kind::Image;
            target.tree = std::move(opened.tree);
        }
        return target;
    }
    // Nothing by that name: perhaps a file inside an image.
    const std::optional<EvidencePath> evidence = ParseEvidencePath(path);
    // When the image part names nothing either, a plain File is returned so that the readers
    // report the missing path.
    if (!evidence || !KindOfPath(evidence->image)) return target;
    ImageOpened opened = OpenDiskImage(evidence->image);
    if (!opened.tree) {
        error = opened.failure == ImageOpened::Failure::NotAnImage
                    ? evidence->image + " is no disk image: " + opened.reason
                    : evidence->image + ": " + opened.reason;
        return std::nullopt;
    }
    EvidenceTree::Located located = opened.tree->locate(*evidence);
    if (!located.file) {
        error = located.problem;
        return std::nullopt;
    }
    target.kind = Target::Kind::ImageFile;
    // The tree moves into the target with the located file, so the Source stays backed by an open
    // image.
    target.tree = std::move(opened.tree);
    target.file = std::move(located.file);
    return target;
}

std::vector<std::string> FilesReadFor(const std::string& path) {
    std::string unreadable;
    if (const std::optional<Target> target = ResolveTarget(path, unreadable)) {
        return target->readFrom();
    }
    // Even when resolving fails, the image an evidence path names still counts as read from.
    if (const std::optional<EvidencePath> evidence = ParseEvidencePath(path)) {
        return {path, evidence->image};
    }
    return {path};
}

Source PlainFile(const std::string& path) {
    Source source;
    source.path = path;
    return source;
}

Result<std::unique_ptr<ByteSource>> OpenSource(const Source& source, EvidenceTree* tree) {
    if (tree != nullptr) return tree->open(source);
    auto file = OpenFileSource(source.path);
    if (!file) return file.error();
    return std::unique_ptr<ByteSource>(std::move(*file));
}

FilesBesideOf::FilesBesideOf(const std::string& file) : file_(file) {
    // A path that names no file here may be an evidence path.
    if (!KindOfPath(file) && ParseEvidencePath(file)) {
        std::string unreadable;
        target_ = ResolveTarget(file, unreadable);
        if (target_ && target_->kind == Target::Kind::ImageFile) {
            // TreeBeside holds references into target_, which is declared before inner_ and so is
            // destroyed after it.
            inner_ = std::make_unique<TreeBeside>(*target_->tree, *target_->file);
            return;
        }
        // Any other outcome drops the target, so openIndex reads the plain path.
        target_.reset();
    }
    inner_ = std::make_unique<FolderBeside>(file);
}

Result<std::unique_ptr<ByteSource>> FilesBesideOf::openIndex() {
    if (target_) return OpenSource(*target_->file, target_->tree.get());
    return OpenSource(PlainFile(file_), nullptr);
}

}  // namespace tessaly
