#pragma once

// What the tests of disk images share: opening an image and walking it.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "images/disk_image.h"

namespace tessaly::test {

// What a search of an image found.
struct Walked {
    std::vector<Source> files;
    std::vector<std::string> problems;
};

// Searches `tree` for index files as find does.
inline Walked Walk(EvidenceTree& tree) {
    class Keep final : public EvidenceSink {
      public:
        explicit Keep(Walked& walked) : walked_(walked) {}
        void fileFound(const Source& file) override { walked_.files.push_back(file); }
        void problem(const EvidenceProblem& problem) override {
            walked_.problems.push_back(problem.text());
        }

      private:
        Walked& walked_;
    };
    Walked walked;
    Keep keep(walked);
    const std::atomic<bool> go{false};
    SearchEvidenceTree(tree, keep, go);
    return walked;
}

// The image at `path`, which must open.
inline std::unique_ptr<EvidenceTree> Open(const std::string& path) {
    ImageOpened opened = OpenDiskImage(path);
    EXPECT_EQ(opened.failure, ImageOpened::Failure::None) << path << ": " << opened.reason;
    return std::move(opened.tree);
}

}  // namespace tessaly::test
