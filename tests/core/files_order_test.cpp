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

TEST(FilesOrder, SortsFilesInsideAnImageByDeletedAndPartition) {
    const auto inImage = [](unsigned partition, bool deleted) {
        auto source = std::make_shared<Source>();
        source->kind = Source::Kind::ImageFile;
        source->partition.number = partition;
        source->deleted = deleted;
        return source;
    };
    // In walk order.
    const std::vector<IndexFileRow> rows = {
        {"d.img#p2/a", "", 1, inImage(2, false)},   // 0
        {"d.img#p1@9/b", "", 1, inImage(1, true)},  // 1
        {"d.img#p1/c", "", 1, inImage(1, false)},   // 2
        {"d.img#p3@7/d", "", 1, inImage(3, true)},  // 3
    };
    const struct {
        FilesColumn column;
        bool descending;
        std::vector<std::uint32_t> order;
    } cases[] = {
        {FilesColumn::Deleted, false, {0, 2, 1, 3}},
        {FilesColumn::Deleted, true, {1, 3, 0, 2}},
        {FilesColumn::Partition, false, {1, 2, 0, 3}},
        {FilesColumn::Partition, true, {3, 0, 1, 2}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SortedFileRows(rows, c.column, c.descending), c.order)
            << static_cast<int>(c.column) << (c.descending ? " descending" : " ascending");
    }
}

}  // namespace
}  // namespace tessaly
