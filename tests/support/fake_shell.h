#pragma once

#include <string>
#include <vector>

#include "platform/toolkit.h"

namespace tessaly::test {

// A desktop shell that opens nothing and records every call.
class FakeShell final : public Shell {
  public:
    void open(const std::string& addressOrPath) override { opened.push_back(addressOrPath); }
    void showProperties(const std::string& path) override { properties.push_back(path); }
    std::vector<std::string> opened;
    std::vector<std::string> properties;
};

}  // namespace tessaly::test
