#include "cli/doing.h"

#include <exception>
#include <vector>

namespace tessaly::cli {

namespace {

// The names of the work running, outermost first, and past them those an
// exception left behind until new work begins.
std::vector<std::string>& Names() {
    static std::vector<std::string> names;
    return names;
}
std::size_t gRunning = 0;

}  // namespace

Doing::Doing(std::string what) : exceptions_(std::uncaught_exceptions()) {
    std::vector<std::string>& names = Names();
    names.resize(gRunning);
    names.push_back(std::move(what));
    ++gRunning;
}

Doing::~Doing() {
    --gRunning;
    if (std::uncaught_exceptions() == exceptions_) Names().resize(gRunning);
}

std::string_view WhatWasBeingDone() {
    const std::vector<std::string>& names = Names();
    return names.empty() ? std::string_view("starting") : std::string_view(names.back());
}

}  // namespace tessaly::cli
