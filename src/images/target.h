#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/cache/files_beside.h"
#include "core/evidence/evidence_tree.h"
#include "core/evidence/source.h"
#include "platform/byte_source.h"

// What a path the user gives names (on the command line or in the window's
// "Search in"), and reading what it names.
namespace tessaly {

// A folder, a file, a disk image, or one file inside a disk image (an
// evidence path).
struct Target {
    enum class Kind { Folder, File, Image, ImageFile };
    Kind kind = Kind::File;
    std::string path;                    // as given
    std::unique_ptr<EvidenceTree> tree;  // Image and ImageFile
    std::optional<Source> file;          // ImageFile
    // The files whatever is written must be none of: the file, or the image's
    // segments.
    std::vector<std::string> readFrom() const;
};

// What `path` names, told by what it is and holds: a folder; a regular file
// that begins as an index file does, or that holds no partition table or
// file system; a disk image (a regular file or a block device); an evidence
// path into an image. Anything else is a File for the readers to refuse
// ("No such file or directory", "Not a regular file"). nullopt with `error`
// set when an image cannot be read or its evidence path names no file.
std::optional<Target> ResolveTarget(const std::string& path, std::string& error);

// The source that is the plain file at `path`.
Source PlainFile(const std::string& path);

// Opens a source a walk or ResolveTarget found: a plain file (`tree` null)
// or a file of `tree`.
Result<std::unique_ptr<ByteSource>> OpenSource(const Source& source, EvidenceTree* tree);

// The files a save made from what `path` names must be none of: the file, a
// disk image's segments (the image searched, or the image of a file inside
// one), and the image an evidence path names even when it cannot be opened
// now.
std::vector<std::string> FilesReadFor(const std::string& path);

// The files beside the index file `file` that its records name: in its
// folder, or in its disk image when `file` is an evidence path into one
// (TreeBeside); the image stays open as long as this does.
class FilesBesideOf final : public FilesBeside {
  public:
    explicit FilesBesideOf(const std::string& file);
    // Opens the index file itself (OpenSource).
    Result<std::unique_ptr<ByteSource>> openIndex();
    std::string shown(std::span<const std::string> names) const override {
        return inner_->shown(names);
    }
    Result<std::unique_ptr<ByteSource>> open(std::span<const std::string> names) override {
        return inner_->open(names);
    }
    Result<std::vector<std::string>> list(std::span<const std::string> names) override {
        return inner_->list(names);
    }

  private:
    std::string file_;
    std::optional<Target> target_;  // the image, for a file inside one
    std::unique_ptr<FilesBeside> inner_;
};

}  // namespace tessaly
