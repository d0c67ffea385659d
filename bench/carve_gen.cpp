// carve_gen OUT MIB: writes the raw image bench_carve.sh carves, the same every
// time: MIB MiB of bytes that look like nothing, with a record planted at a
// 128-byte boundary of every MiB and a whole index file of 40 records at a 4 KiB
// boundary of every 64th MiB. Prints how many rows carving it should give.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/carve/record_validator.h"
#include "support/index_dat_writer.h"
#include "support/record_collector.h"

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr std::size_t kFileEvery = 64;  // MiB

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "Usage: carve_gen OUT MIB\n");
        return 2;
    }
    const std::size_t mib = std::strtoull(argv[2], nullptr, 10);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    // The generator's mix of records (LEAK and REDR records included), each
    // alone: those carving takes.
    std::vector<std::string> records;
    for (const auto& e : tessaly::test::GenerateIndexDatEntries(512, 3)) {
        std::string bytes = tessaly::test::IndexDatRecordBytes(e);
        tessaly::Record r;
        std::string damage;
        if (tessaly::ValidateRecord(bytes, r, damage) != 0) records.push_back(std::move(bytes));
    }
    const std::string file =
        tessaly::test::BuildIndexDat(tessaly::test::GenerateIndexDatEntries(40, 4));
    const std::size_t inFile = tessaly::test::ReadAll(file).records.size();
    std::size_t planted = 0, files = 0;
    for (std::size_t m = 0; m < mib; ++m) {
        std::string chunk = tessaly::test::NoiseBytes(kMiB, 1000 + m);
        std::size_t from = 0;
        if (m % kFileEvery == kFileEvery / 2 && file.size() < kMiB / 2) {
            chunk.replace(4096, file.size(), file);
            from = 4096 + file.size();
            ++files;
        }
        const std::string& record = records[m % records.size()];
        const std::size_t room = (kMiB - from - record.size()) / 128;
        const std::size_t at = from + (m * 7919 % room) * 128;
        chunk.replace(at, record.size(), record);
        ++planted;
        out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    }
    if (!out.flush()) {
        std::perror(argv[1]);
        return 1;
    }
    std::printf("%zu records alone, %zu index files of %zu records\n", planted, files, inFile);
    std::printf("rows %zu\n", planted + files * inFile);
    return 0;
}
