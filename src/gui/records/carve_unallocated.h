#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "gui/background_work.h"
#include "gui/window_services.h"

class QWidget;

namespace tessaly {

// File > "Carve unallocated space": carves the unallocated space of the disk
// image `image` (the blocks no file system has in use and the space outside
// every partition; what lies in the index files a search of it finds is
// skipped) on a worker, with a progress window that stops, and says what it
// came to, logged too. The rows carved, at most `rowBudget` of them, also of
// a carve that was stopped or cut short; nullopt when the image could not be
// opened as one (said with the reason).
std::optional<RecordsRead> CarveUnallocated(QWidget& parent, const MainWindowServices& services,
                                            const std::string& image, std::size_t rowBudget);

}  // namespace tessaly
