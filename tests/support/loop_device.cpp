/*
 * Attaches a backing file to a free Linux loop device through a block-device node it creates at a
 * given path, can mount that device read-only, and undoes each step on destruction. The
 * constructor never throws: a failing step stores its reason in why_, and attached() gates
 * mounting. The destructor unmounts, detaches the loop, closes the descriptor and removes the
 * node.
 */
#include "support/loop_device.h"

#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace tessaly::test {

namespace {

// Reads errno, so it must run straight after the failing call, before anything else can change
// errno.
std::string Reason(const std::string& what) { return what + ": " + std::strerror(errno); }

// The device number of loop device `number`, as the kernel gives it.
dev_t LoopDeviceNumber(int number) {
    std::ifstream file("/sys/block/loop" + std::to_string(number) + "/dev");
    unsigned majorNumber = 0;
    unsigned minorNumber = 0;
    char colon = 0;
    // The sysfs file holds "major:minor", e.g. "7:3" gives makedev(7, 3); a missing file or a
    // malformed line falls through.
    if (file >> majorNumber >> colon >> minorNumber && colon == ':') {
        return makedev(majorNumber, minorNumber);
    }
    return makedev(7, static_cast<unsigned>(number));  // the loop driver's own major
}

}  // namespace

LoopDevice::LoopDevice(const std::string& backingFile, std::string node) : node_(std::move(node)) {
    const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    if (control < 0) {
        why_ = Reason("no loop devices here (/dev/loop-control)");
        return;
    }
    const int backing = ::open(backingFile.c_str(), O_RDWR | O_CLOEXEC);
    if (backing < 0) why_ = Reason("cannot open " + backingFile);
    // Another process may take the free device first: then ask again.
    for (int attempt = 0; backing >= 0 && attempt < 20; ++attempt) {
        const int number = ::ioctl(control, LOOP_CTL_GET_FREE);
        if (number < 0) {
            why_ = Reason("no free loop device");
            break;
        }
        ::unlink(node_.c_str());
        // The node is removed first because mknod fails on an existing path, e.g. one left by an
        // earlier attempt.
        if (::mknod(node_.c_str(), S_IFBLK | 0600, LoopDeviceNumber(number)) != 0) {
            why_ = Reason("cannot make a block-device node");
            break;
        }
        device_ = ::open(node_.c_str(), O_RDWR | O_CLOEXEC);
        if (device_ < 0) {
            why_ = Reason("cannot open loop device " + std::to_string(number));
            break;
        }
        // Detached by the kernel once nothing holds it, should the test die.
        loop_config config{};
        config.fd = static_cast<__u32>(backing);
        config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
        // Success clears the reason an earlier failed attempt left behind.
        if (::ioctl(device_, LOOP_CONFIGURE, &config) == 0) {
            why_.clear();
            break;
        }
        why_ = Reason("cannot attach loop device " + std::to_string(number));
        ::close(device_);
        device_ = -1;
        // Only a busy device leads to another attempt, up to 20 in all; any other error ends the
        // loop.
        if (errno != EBUSY) break;
    }
    // Once configured, the loop device holds the backing file itself, so this descriptor can go.
    if (backing >= 0) ::close(backing);
    ::close(control);
}

LoopDevice::~LoopDevice() {
    // A busy mount that refuses to unmount is detached lazily instead.
    if (!mountPoint_.empty() && ::umount2(mountPoint_.c_str(), 0) != 0) {
        ::umount2(mountPoint_.c_str(), MNT_DETACH);
    }
    if (device_ >= 0) {
        ::ioctl(device_, LOOP_CLR_FD, 0);
        ::close(device_);
    }
    ::unlink(node_.c_str());
}

bool LoopDevice::mountReadOnly(const std::string& folder, const std::string& type) {
    if (!attached()) return false;
    if (::mount(node_.c_str(), folder.c_str(), type.c_str(), MS_RDONLY, nullptr) != 0) {
        why_ = Reason("cannot mount " + type + " from a loop device");
        return false;
    }
    // Set only on success, so the destructor unmounts only what this object mounted.
    mountPoint_ = folder;
    return true;
}

std::string LoopDevice::bytes() const {
    // Reads the whole device through the node; yields an empty string when the node cannot be
    // opened.
    std::ifstream file(node_, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace tessaly::test
