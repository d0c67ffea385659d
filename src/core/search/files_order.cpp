/*
 * Builds a sort order for the files list without moving the rows: SortedFileRows fills a vector of
 * row indexes, compares the rows they point at by the chosen column, and stable-sorts the indexes.
 * Locations compare with ASCII letter case ignored, then byte for byte.
 */
#include "core/search/files_order.h"

#include <algorithm>
#include <numeric>

#include "core/app/ascii_case.h"

namespace tessaly {

namespace {

// <0, 0 or >0 as `a` sorts before, with or after `b`.
int CompareLocations(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = LowerAscii(static_cast<unsigned char>(a[i]));
        const auto y = LowerAscii(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    // When one location is a case-blind prefix of the other, the shorter sorts first: "ab" before
    // "ABC".
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    // Only reached when the two differ in case alone; the byte comparison settles it ("Index"
    // before "index"), so distinct locations never compare equal.
    return a.compare(b);
}

int CompareNumbers(std::uint64_t a, std::uint64_t b) { return a == b ? 0 : a < b ? -1 : 1; }

bool Deleted(const IndexFileRow& row) { return row.inImage && row.inImage->deleted; }
unsigned PartitionOf(const IndexFileRow& row) {
    return row.inImage ? row.inImage->partition.number : 0;
}

}  // namespace

std::vector<std::uint32_t> SortedFileRows(std::span<const IndexFileRow> rows, FilesColumn column,
                                          bool descending) {
    std::vector<std::uint32_t> order(rows.size());
    std::iota(order.begin(), order.end(), 0u);
    const auto compare = [&](std::uint32_t a, std::uint32_t b) {
        const IndexFileRow& x = rows[a];
        const IndexFileRow& y = rows[b];
        switch (column) {
            case FilesColumn::Size:
                return CompareNumbers(x.bytes, y.bytes);
            case FilesColumn::Deleted:
                // The bools become 0 and 1, so live rows sort before deleted ones.
                return CompareNumbers(Deleted(x), Deleted(y));
            case FilesColumn::Partition:
                return CompareNumbers(PartitionOf(x), PartitionOf(y));
            case FilesColumn::Location:
                break;
        }
        return CompareLocations(x.location, y.location);
    };
    // Stable: ties stay in walk order whichever way the column runs.
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const int c = compare(a, b);
        // Testing c > 0 rather than negating c < 0 keeps ties false in both directions, as the
        // sort needs.
        return descending ? c > 0 : c < 0;
    });
    return order;
}

}  // namespace tessaly
