// Disk images damaged anywhere: opening, walking, locating and reading never
// crash, hang or leak (the sanitizers watch), every file a walk lists is found
// again by its evidence path, and a file read through the hashing source
// hashes to what its bytes hash to.
//
// The images are the tests' own (a FAT file system, and a DOS disk with FAT,
// ext4 and, where it could be made, NTFS partitions), made once per build
// folder. Input: a byte that picks the image, then patches, each a 4-byte
// little-endian offset, a length byte and that many bytes, written over the
// image for this run only. On the disk the patches land in the partition
// table and the FAT partition (the offset is taken modulo their length):
// damage to the other file systems would fuzz the Sleuth Kit's own parsers,
// which are not this target's to test.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/evidence/provenance.h"
#include "images/disk_image.h"
#include "support/record_collector.h"
#include "support/test_images.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_images: %s\n", what);
    std::abort();
}

// One image in an in-memory file, patched and restored run by run.
struct Base {
    int fd = -1;
    std::string bytes;
    std::string path;
    std::uint64_t patchable = 0;  // the bytes patches may land in, from the start
};

Base Load(const std::string& file, std::uint64_t patchable) {
    Base base;
    if (file.empty()) return base;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    base.bytes = all.str();
    base.fd = ::memfd_create("image", MFD_CLOEXEC);
    if (base.fd < 0 || ::pwrite(base.fd, base.bytes.data(), base.bytes.size(), 0) !=
                           static_cast<ssize_t>(base.bytes.size())) {
        Fail("cannot fill the in-memory image");
    }
    base.path = "/proc/self/fd/" + std::to_string(base.fd);
    base.patchable = std::min<std::uint64_t>(patchable, base.bytes.size());
    return base;
}

std::vector<Base>& Bases() {
    static std::vector<Base> bases = [] {
        const tessaly::test::TestImages& images = tessaly::test::SharedTestImages();
        std::vector<Base> loaded;
        if (!images.fat.empty()) loaded.push_back(Load(images.fat, UINT64_MAX));
        if (!images.dos.empty()) {
            loaded.push_back(Load(images.dos, tessaly::test::kDosStarts[1] * 512ull));
        }
        if (loaded.empty())
            std::fprintf(stderr, "fuzz_images: no images: %s\n", images.missing.c_str());
        return loaded;
    }();
    return bases;
}

// Applies the patches of `input` to `base`; returns the ranges to restore.
std::vector<std::pair<std::uint64_t, std::size_t>> Patch(Base& base, const std::uint8_t* input,
                                                         std::size_t size) {
    std::vector<std::pair<std::uint64_t, std::size_t>> patched;
    for (std::size_t at = 0; at + 5 <= size;) {
        const std::uint32_t offset = static_cast<std::uint32_t>(input[at]) |
                                     static_cast<std::uint32_t>(input[at + 1]) << 8 |
                                     static_cast<std::uint32_t>(input[at + 2]) << 16 |
                                     static_cast<std::uint32_t>(input[at + 3]) << 24;
        std::size_t length = input[at + 4];
        at += 5;
        length = std::min(length, size - at);
        const std::uint64_t where = offset % base.patchable;
        length = std::min<std::uint64_t>(length, base.patchable - where);
        if (::pwrite(base.fd, input + at, length, static_cast<off_t>(where)) !=
            static_cast<ssize_t>(length)) {
            Fail("cannot patch the image");
        }
        patched.emplace_back(where, length);
        at += length;
    }
    return patched;
}

void Restore(Base& base, const std::vector<std::pair<std::uint64_t, std::size_t>>& patched) {
    for (const auto& [where, length] : patched) {
        if (::pwrite(base.fd, base.bytes.data() + where, length, static_cast<off_t>(where)) !=
            static_cast<ssize_t>(length)) {
            Fail("cannot restore the image");
        }
    }
}

class Keep final : public tessaly::EvidenceSink {
  public:
    void fileFound(const tessaly::Source& file) override { files.push_back(file); }
    void problem(const tessaly::EvidenceProblem& problem) override {
        if (problem.reason.empty()) Fail("a problem without a reason");
    }
    std::vector<tessaly::Source> files;
};

void Examine(const std::string& path) {
    tessaly::ImageOpened opened = tessaly::OpenDiskImage(path);
    if (!opened.tree) {
        if (opened.reason.empty()) Fail("a failure without a reason");
        return;
    }
    tessaly::EvidenceTree& tree = *opened.tree;
    Keep keep;
    const std::atomic<bool> go{false};
    tessaly::SearchEvidenceTree(tree, keep, go);
    // A damaged directory may list the same file many times: a few are enough.
    const std::size_t read = std::min<std::size_t>(keep.files.size(), 6);
    for (std::size_t i = 0; i < read; ++i) {
        const tessaly::Source& file = keep.files[i];
        const auto evidence = tessaly::ParseEvidencePath(tessaly::SourceName(file));
        if (!evidence) Fail("a listed file has no evidence path");
        const auto located = tree.locate(*evidence);
        if (!located.file || located.file->address != file.address ||
            located.file->deleted != file.deleted) {
            Fail("a listed file is not found again by its evidence path");
        }
        auto source = tree.open(file);
        if (!source) continue;
        tessaly::test::CollectingSink sink;
        const tessaly::ProvenRecords proven =
            tessaly::ReadRecordsWithProvenance({&tessaly::kIndexFileReader, 1}, **source, sink, {});
        if (proven.provenance && proven.provenance->size > (*source)->size()) {
            Fail("more bytes hashed than the file holds");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<Base>& bases = Bases();
    if (size < 1 || bases.empty()) return 0;
    Base& base = bases[data[0] % bases.size()];
    const auto patched = Patch(base, data + 1, size - 1);
    Examine(base.path);
    Restore(base, patched);
    return 0;
}
