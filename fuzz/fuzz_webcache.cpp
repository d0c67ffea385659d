// The WebCache reader's own code over damaged databases: the mapping of
// tables and values, the page checks and the warnings never read outside what
// they hold (the sanitizers watch), never hang, deliver what they count,
// say why a read failed and stop when the sink says so. The ESE library is
// the dependency; what it does with a page is its own affair.
//
// Input: a damage to the real clean sample (../shared/fixtures/webcache,
// decompressed once): 4 bytes, the length it is cut to (with the top byte
// 0xFF the whole sample, else that many KiB modulo 4 MiB: a whole read
// takes about a second under the sanitizers, a short one a fraction), 1 byte,
// after how many records the sink stops (0: never), then edits of 5 bytes
// each, an offset (4 bytes, modulo the length) and a byte written there. Without the samples the
// input (after those 5 bytes) is the database itself. The mapping functions get the input as it is,
// too.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/record_collector.h"
#include "support/webcache_samples.h"
#include "webcache/page_check.h"
#include "webcache/webcache_mapping.h"
#include "webcache/webcache_reader.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_webcache: %s\n", what);
    std::abort();
}

std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

const std::string& Base() {
    static const std::string bytes = [] {
        std::string out;
        const std::string path = tessaly::test::WebCacheSample("clean");
        if (path.empty()) return out;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            char buf[1 << 16];
            for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
            std::fclose(f);
        }
        return out;
    }();
    return bytes;
}

void FuzzMapping(std::string_view input) {
    using namespace tessaly::webcache;
    (void)HeadersText(input);
    (void)ShortLibraryError(input, 3);
    if (DomainOfReversed(input).size() != input.size()) Fail("a domain changed its length");
    (void)KindOfContainer(input);
    (void)TableNumber(input);
    (void)SecureFolder(input, input.size() % 7);
    std::vector<std::string> names;
    for (std::size_t at = 0; at <= input.size();) {
        const auto nl = input.find('\n', at);
        names.emplace_back(input.substr(at, nl == std::string_view::npos ? nl : nl - at));
        if (nl == std::string_view::npos) break;
        at = nl + 1;
    }
    const TableShape shape = ShapeOfTable(names);
    for (const int index : shape.columns.index) {
        if (index >= static_cast<int>(names.size())) Fail("a column past the table's");
    }
    (void)CheckPage(input, input.size());
    (void)ReadDatabaseHeader(input);
    for (const std::uint32_t revision : {0x0Cu, 0x14u}) {
        DatabaseHeader header;
        header.formatRevision = revision;
        header.pageSize = static_cast<std::uint32_t>(input.size());
        (void)EntriesFitPage(input, header);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzMapping({reinterpret_cast<const char*>(data), size});
    if (size < 5) return 0;
    const std::uint32_t kib = Le32(data);
    const std::size_t stopAfter = data[4];
    std::string database;
    if (Base().empty()) {
        database.assign(reinterpret_cast<const char*>(data + 5), size - 5);
    } else {
        constexpr std::uint32_t kWhole = 0xFF000000u;
        constexpr std::size_t kShortCuts = 4096;  // KiB
        const std::size_t length =
            (kib & kWhole) != 0 ? Base().size()
                                : std::min(Base().size(), kib % kShortCuts * std::size_t{1024});
        database = Base().substr(0, length);
        for (std::size_t at = 5; at + 5 <= size && !database.empty(); at += 5) {
            database[Le32(data + at) % database.size()] = static_cast<char>(data[at + 4]);
        }
    }

    tessaly::BufferSource source(database);
    tessaly::test::CollectingSink sink(stopAfter == 0 ? SIZE_MAX : stopAfter);
    const tessaly::RecordsOutcome outcome =
        tessaly::webcache::ReadWebCache(source, sink, {"WebCacheV01.dat", false});
    if (outcome.failure == tessaly::RecordsOutcome::Failure::Unreadable) {
        Fail("a buffer could not be read");
    }
    if (!outcome.ok() && outcome.failureText().empty()) Fail("a failure without a reason");
    if (outcome.records != sink.records.size()) Fail("the count differs from what was delivered");
    if (stopAfter != 0 && sink.records.size() > stopAfter) Fail("records after the stop");
    if (outcome.stopped != (stopAfter != 0 && sink.records.size() == stopAfter)) {
        Fail("a stop not kept or not asked for");
    }
    for (const std::string& note : outcome.warnings) {
        if (note.empty()) Fail("an empty note");
    }
    return 0;
}
