#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/evidence/evidence_tree.h"
#include "platform/byte_source.h"

namespace tessaly {

// The bytes [start, end) of an image.
struct ByteRange {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// Where a byte of an image lies.
struct ImagePlace {
    // The partition it lies in (0: the image's one file system without a
    // partition table); none outside every partition.
    std::optional<unsigned> partition;
    // Its block of the partition's file system, where one could be read.
    std::optional<std::uint64_t> block;
    // Whether a file system has that block in use; false outside every
    // partition, unknown where no file system could be read.
    std::optional<bool> allocated;
    // The path (as Source::path) of the live file whose content the block
    // is, when the file system tells; empty otherwise.
    std::string file;
};

// Receives stretches of an image, in image order.
class RangeSink {
  public:
    virtual ~RangeSink() = default;
    // Returns whether to go on.
    virtual bool range(const ByteRange& range) = 0;
};

// An image as bytes rather than files: what carving reads, and where what
// it finds lies.
class ImageSpace {
  public:
    virtual ~ImageSpace() = default;

    // Every byte of the image, from its first sector to its last.
    virtual Result<std::unique_ptr<ByteSource>> openImage() = 0;

    // Hands `sink` the image's unallocated space, in image order, each
    // stretch as long as it runs: the blocks no file system has in use, and
    // every byte outside a file system that could be read (outside every
    // partition, the slack after a file system, a partition whose file
    // system cannot be read). A file system whose allocation cannot be read
    // is given whole, and said in `problems`. `stop` is tested between
    // stretches.
    virtual void unallocated(RangeSink& sink, std::vector<EvidenceProblem>& problems,
                             const std::atomic<bool>& stop) = 0;

    // The stretches of the image the content of `file` (listed by a walk of
    // the same image) lies in, in file order; empty when its content lies in
    // no block of its own (a small file kept in its metadata) or cannot be
    // told.
    virtual std::vector<ByteRange> extentsOf(const Source& file) = 0;

    // Where the byte at `offset` lies.
    virtual ImagePlace placeOf(std::uint64_t offset) = 0;
};

}  // namespace tessaly
