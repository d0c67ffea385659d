// The record readers of a build without the WebCache reader: index files,
// and a word for the ESE databases it cannot read.
#include <array>

#include "core/records/record_readers.h"

namespace tessaly {

std::span<const RecordReader> RecordReaders() {
    static const std::array readers{kWebCacheNotBuilt, kIndexFileReader};
    return readers;
}

}  // namespace tessaly
