#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "core/records/record_table.h"
#include "gui/window_services.h"

class QWidget;

namespace tessaly {

// Export cached files: asks for a folder (never one inside the folder the
// records were read from), copies the cached files of `records` (indices
// into `table`) out into it on a worker thread while a progress window shows
// how far it has come and can stop it, then says how many files were copied,
// what was missing or not copied and where the manifest is. Returns when
// done; the folder's contents are never replaced.
void ExportCachedFiles(QWidget& parent, const MainWindowServices& services,
                       std::shared_ptr<const RecordTable> table,
                       const std::vector<std::size_t>& records);

}  // namespace tessaly
