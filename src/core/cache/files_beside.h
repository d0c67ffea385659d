#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/evidence/evidence_tree.h"
#include "platform/byte_source.h"
#include "platform/result.h"

namespace tessaly {

// The files an index file's records name, reached from the folder the index
// file lies in: a cached file in one of its cache folders ("1AB2C3D4" and
// "page[1].htm"), a cookie file in the folder itself. Each file is named by
// a list of plain names, one step down each; nothing is ever written.
class FilesBeside {
  public:
    virtual ~FilesBeside() = default;
    // The file `names` lead to as the user is shown it (a path).
    virtual std::string shown(std::span<const std::string> names) const = 0;
    // Opens it for reading: never through a link, never outside the folder.
    virtual Result<std::unique_ptr<ByteSource>> open(std::span<const std::string> names) = 0;
    // The names of the regular files in the folder `names` lead to (none: the
    // index file's own folder).
    virtual Result<std::vector<std::string>> list(std::span<const std::string> names) = 0;
};

// The folder part of `path`: up to its last separator, without it ("/" for a
// file in the root, "." for a bare name).
std::string FolderOfPath(std::string_view path);

// The path of what `names` lead to from `folder`, one separator between each.
std::string PathBelow(std::string_view folder, std::span<const std::string> names);

// True when the folder `path` is the folder `folder` or lies below it, told
// by the folders' identities (another spelling, a link on the way); when
// `path` does not exist yet, the folder it would be made in counts.
bool FolderLiesWithin(const std::string& path, const std::string& folder);

// The files beside the index file `indexFile` in a folder tree of this system
// (OpenFileSourceBelow, ListFilesBelow).
class FolderBeside final : public FilesBeside {
  public:
    explicit FolderBeside(std::string_view indexFile) : folder_(FolderOfPath(indexFile)) {}
    std::string shown(std::span<const std::string> names) const override;
    Result<std::unique_ptr<ByteSource>> open(std::span<const std::string> names) override;
    Result<std::vector<std::string>> list(std::span<const std::string> names) override;

  private:
    std::string folder_;
};

// The files beside the index file `index` inside the disk image of `tree`:
// live files only, found as EvidenceTree::locate finds a path (without
// regard to letter case where the file system ignores it), shown by their
// evidence paths.
class TreeBeside final : public FilesBeside {
  public:
    TreeBeside(EvidenceTree& tree, const Source& index);
    std::string shown(std::span<const std::string> names) const override;
    Result<std::unique_ptr<ByteSource>> open(std::span<const std::string> names) override;
    Result<std::vector<std::string>> list(std::span<const std::string> names) override;

  private:
    EvidencePath pathOf(std::span<const std::string> names) const;

    EvidenceTree& tree_;
    EvidencePath folder_;
};

}  // namespace tessaly
