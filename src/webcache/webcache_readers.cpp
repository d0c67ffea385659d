// The record readers of a build with the WebCache reader.
#include <array>

#include "core/records/record_readers.h"
#include "webcache/webcache_reader.h"

namespace tessaly {

std::span<const RecordReader> RecordReaders() {
    static const std::array readers{webcache::kWebCacheReader, kIndexFileReader};
    return readers;
}

}  // namespace tessaly
