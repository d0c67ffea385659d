// The evidence path parser over any text: it never reads outside the text,
// what it reads back is exactly what it was given (one text per path), and
// what it formats it reads back as the same path.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/evidence/evidence_path.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_evidence_path: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto parsed = tessaly::ParseEvidencePath(text);
    if (!parsed) return 0;
    if (parsed->image.empty() || parsed->path.empty()) Fail("an empty image or path");
    if (parsed->path.front() == '/' || parsed->path.back() == '/' ||
        parsed->path.find("//") != std::string::npos) {
        Fail("a path with an empty name");
    }
    // Numbers are read only as written, so the text is the path's one form.
    const std::string formatted = tessaly::FormatEvidencePath(*parsed);
    if (formatted != text) Fail("formatted differently from the text read");
    const auto again = tessaly::ParseEvidencePath(formatted);
    if (!again || *again != *parsed) Fail("the formatted path reads back differently");
    return 0;
}
