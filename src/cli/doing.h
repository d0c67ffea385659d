#pragma once

#include <string>
#include <string_view>

namespace tessaly::cli {

// What tessaly-cli is doing, for the one message it gives when memory runs
// out ("Error: out of memory while reading PATH"): each piece of work names
// itself for as long as it lasts, the innermost counting.
//
//     const Doing doing("reading " + path);
class Doing {
  public:
    explicit Doing(std::string what);
    // Left by an exception, the work stays named: the handler of
    // std::bad_alloc still learns what was being done when memory ran out.
    ~Doing();
    Doing(const Doing&) = delete;
    Doing& operator=(const Doing&) = delete;

  private:
    int exceptions_;
};

// The innermost work named when the last exception left it, else the
// innermost running; "starting" before any.
std::string_view WhatWasBeingDone();

}  // namespace tessaly::cli
