#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/search/index_file_row.h"

namespace tessaly {

// The files list's columns, as it shows them (Deleted and Partition for
// files inside a disk image).
enum class FilesColumn { Location, Size, Deleted, Partition };

// The rows' positions (indexes into `rows`, which are in walk order) sorted
// by `column`: locations with letter case ignored (then byte for byte), sizes
// by their bytes, live files before deleted ones, partitions by number (a
// file of a folder, or of an image without a partition table, first). Rows that tie keep walk
// order, in either direction, so walk order stays the first order beneath any sort.
std::vector<std::uint32_t> SortedFileRows(std::span<const IndexFileRow> rows, FilesColumn column,
                                          bool descending);

}  // namespace tessaly
