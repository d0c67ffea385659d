#pragma once

#include <string>
#include <string_view>

namespace tessaly::test {

// The real WebCache databases of ../shared/fixtures/webcache ("clean" and
// "dirty"), decompressed with gzip on first use into a temporary folder that
// goes when the test program ends, each as WebCacheV01.dat in a folder of
// its own. The path, or "" when the fixtures or gzip are missing (the test
// skips then).
std::string WebCacheSample(std::string_view which);

}  // namespace tessaly::test
