#include "support/file_rights.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tessaly::test {

namespace {

constexpr std::uint32_t kPassPermissions = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

// The calling thread's capabilities (capset and capget act on it alone).
bool Get(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

bool Set(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

WithoutFileRights::WithoutFileRights() {
    __user_cap_data_struct data[2]{};
    if (!Get(data)) return;
    effective_[0] = data[0].effective;
    effective_[1] = data[1].effective;
    if ((data[0].effective & kPassPermissions) == 0) {
        held_ = true;
        return;
    }
    data[0].effective &= ~kPassPermissions;
    changed_ = held_ = Set(data);
}

WithoutFileRights::~WithoutFileRights() {
    if (!changed_) return;
    __user_cap_data_struct data[2]{};
    if (!Get(data)) return;
    data[0].effective = effective_[0];
    data[1].effective = effective_[1];
    Set(data);
}

}  // namespace tessaly::test
