#pragma once

#include <cstdint>

namespace tessaly::test {

// While it lives, the calling thread, and every thread it starts meanwhile,
// is held to the file permissions even when the program runs as root: the
// capabilities that pass them by (reading and searching any folder, writing
// any file) leave the thread's effective set, and come back at the end. A
// program not run as root is held to them anyway.
class WithoutFileRights {
  public:
    WithoutFileRights();
    ~WithoutFileRights();
    WithoutFileRights(const WithoutFileRights&) = delete;
    WithoutFileRights& operator=(const WithoutFileRights&) = delete;

    // False when the rights could not be taken away.
    bool held() const { return held_; }

  private:
    bool held_ = false;
    bool changed_ = false;
    std::uint32_t effective_[2] = {0, 0};  // as it was
};

}  // namespace tessaly::test
