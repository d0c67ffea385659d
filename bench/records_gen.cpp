// records_gen OUT [COUNT]: writes a valid index.dat of COUNT records (36,000 by
// default) from the sample writer for the records benchmark: cache, history
// and cookie records with their hash tables, LEAK and REDR records, an unused
// block after each record (about 15 MiB in all).
// records_gen --overclaiming OUT SIZE: writes a crafted index.dat of SIZE
// bytes (rounded up to 16 KiB) whose every block is a URL record claiming
// 8,192 blocks (1 MiB) that runs into the next one a block later.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string_view>

#include "support/index_dat_writer.h"

namespace {

bool Write(const char* path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    const bool overclaiming = argc == 4 && std::string_view(argv[1]) == "--overclaiming";
    if (!overclaiming && (argc < 2 || argc > 3)) {
        std::cerr << "Usage: records_gen OUT [COUNT]\n"
                     "       records_gen --overclaiming OUT SIZE\n";
        return 2;
    }
    const char* path = overclaiming ? argv[2] : argv[1];
    bool written = false;
    if (overclaiming) {
        written = Write(path, tessaly::test::BuildOverclaimingIndexDat(
                                  std::strtoul(argv[3], nullptr, 10),
                                  tessaly::test::OverclaimShape::Recovered));
    } else {
        const std::size_t count = argc == 3 ? std::strtoul(argv[2], nullptr, 10) : 36000;
        written = tessaly::test::WriteIndexDat(
            path, tessaly::test::GenerateIndexDatEntries(count, 20130310), {1, 20130310, false});
    }
    if (!written) {
        std::cerr << "Error: cannot write " << path << "\n";
        return 1;
    }
    return 0;
}
