#pragma once

#include <string>

namespace tessaly::test {

// A loop device over a file of the test's own, attached read-write for as
// long as the object lives, reached through a block-device node the object
// makes at `node` (a path in the test's temporary folder, never under /dev):
// a disk whose every byte is the test's, so a save that wrongly wrote it would
// harm nothing but the file. Attaching needs rights the tests may not have:
// check attached() and skip with why() when it is false. Whatever happened,
// the object unmounts what it mounted and detaches the device when it goes.
class LoopDevice {
  public:
    LoopDevice(const std::string& backingFile, std::string node);
    ~LoopDevice();
    LoopDevice(const LoopDevice&) = delete;
    LoopDevice& operator=(const LoopDevice&) = delete;

    bool attached() const { return device_ >= 0; }
    // Why the device could not be attached or mounted.
    const std::string& why() const { return why_; }
    const std::string& node() const { return node_; }
    // Mounts the device's file system of `type` (e.g. "ext2") read-only on
    // the existing folder `folder`; false (and why()) when it cannot.
    bool mountReadOnly(const std::string& folder, const std::string& type);
    // Every byte of the device, read through the node (what a write to the
    // device would show at once, before it reaches the backing file).
    std::string bytes() const;

  private:
    std::string node_;
    std::string mountPoint_;
    std::string why_;
    int device_ = -1;
};

}  // namespace tessaly::test
