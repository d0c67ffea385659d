#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/evidence/evidence_path.h"
#include "core/evidence/name_rules.h"
#include "core/evidence/source.h"
#include "platform/byte_source.h"

namespace tessaly {

class ImageSpace;

// What could not be read, and where: the image ("disk.E01"), a partition
// ("disk.E01#p2") or a folder ("disk.E01#p1/Windows"). The rest is still read.
struct EvidenceProblem {
    std::string where;
    std::string reason;
    // "disk.E01#p2: cannot open the file system: ..."
    std::string text() const { return where + ": " + reason; }
};

// Receives what a walk of an evidence tree finds, in walk order, on the
// walking thread.
class EvidenceSink {
  public:
    virtual ~EvidenceSink() = default;
    virtual void fileFound(const Source& file) = 0;
    virtual void problem(const EvidenceProblem& problem) = 0;
};

// What a walk asks its caller, which owns the rules.
class EvidenceVisitor : public EvidenceSink {
  public:
    // Whether a file named `name` is listed.
    virtual NameVerdict judge(std::string_view name, bool deleted) = 0;
    // For a name judged IfContent: whether its first bytes (kContentHeadBytes,
    // fewer for a shorter file) make it listed.
    virtual bool takesContent(std::string_view name, std::string_view head) = 0;
};

// The files inside a disk image: every file system of every partition, with
// what they still record of deleted files. Nothing is ever written to the
// image.
class EvidenceTree {
  public:
    virtual ~EvidenceTree() = default;

    // The image as it was named.
    virtual const std::string& image() const = 0;
    // Every file the image is made of (its segments), for refusing an output
    // that is one of them.
    virtual std::vector<std::string> files() const = 0;

    // Walks every file system, partition by partition, depth first: each
    // folder's own files in the order the file system lists them (deleted
    // names among them), then each subfolder, entered fully before the next.
    // Deleted folders are entered while their metadata still describes a
    // folder that no live file has taken over; a deleted name whose metadata
    // a live file now uses is not listed (its content is that file's); a
    // folder is never listed twice, and one that is its own ancestor is a
    // problem. A partition, or a folder, that cannot be read is a problem;
    // the walk goes on with the next.
    //
    // `stop` is tested before every entry; once set the walk returns
    // promptly, keeping what it reported.
    virtual void walk(EvidenceVisitor& visitor, const std::atomic<bool>& stop) = 0;

    // The file `path` names (its image part is not looked at): the one at its
    // address when it carries one, else the live file of that path. Names
    // are compared byte for byte, and where the file system ignores letter
    // case and no name matches exactly, without regard to ASCII case.
    struct Located {
        std::optional<Source> file;
        std::string problem;  // why there is none: "no such file", ...
    };
    virtual Located locate(const EvidencePath& path) = 0;

    // The live regular files of the folder `folder` names (its image part
    // and address are not looked at; an empty path is the root), found as
    // locate() finds a path: none when there is no such folder.
    virtual Result<std::vector<Source>> listFiles(const EvidencePath& folder) = 0;

    // The content of a file a walk listed or locate() found.
    virtual Result<std::unique_ptr<ByteSource>> open(const Source& file) = 0;

    // The image as bytes, for carving; null when this tree cannot give it.
    virtual ImageSpace* space() { return nullptr; }
};

// Walks `tree` for the files the image name rules take (JudgeImageName,
// ContentQualifies).
void SearchEvidenceTree(EvidenceTree& tree, EvidenceSink& sink, const std::atomic<bool>& stop);

}  // namespace tessaly
