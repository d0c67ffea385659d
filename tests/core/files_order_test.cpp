#include "core/search/files_order.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

TEST(FilesOrder, SortsByEitherColumnWithWalkOrderBeneath) {
    // In walk order.
    const std::vector<IndexFileRow> rows = {
        {"/b/index.dat", "", 32768},  // 0
        {"/A/index.dat", "", 16384},  // 1
        {"/a/index.dat", "", 32768},  // 2
        {"/c/index.dat", "", 16384},  // 3
        {"/a/index.dat", "", 65536},  // 4: the same location again
    };
    const struct {
        FilesColumn column;
        bool descending;
        std::vector<std::uint32_t> order;
    } cases[] = {
        // "/A" and "/a" differ in case only: byte order after, then walk order.
        {FilesColumn::Location, false, {1, 2, 4, 0, 3}},
        {FilesColumn::Location, true, {3, 0, 2, 4, 1}},
        // Equal sizes keep walk order in both directions.
        {FilesColumn::Size, false, {1, 3, 0, 2, 4}},
        {FilesColumn::Size, true, {4, 0, 2, 1, 3}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SortedFileRows(rows, c.column, c.descending), c.order)
            << static_cast<int>(c.column) << (c.descending ? " descending" : " ascending");
    }
    EXPECT_TRUE(SortedFileRows({}, FilesColumn::Size, false).empty());
}

}  // namespace
}  // namespace tessaly
