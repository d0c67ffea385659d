#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/records/record.h"

class QDialog;
class QWidget;

namespace tessaly {

class FilesBeside;
class Sha256Maker;
struct SourceOutcome;

// Opens a window listing every field of `record` under the records list's
// names, its times in the zone the list shows (`zoneShown`), the stored
// response headers in full beneath. A second tab shows the file the record
// names, found in `beside`: a cookie record's cookies, or a cache record's
// cached file with its size, SHA-256 (made by `hasher`), types and a
// preview. It closes itself and goes with `parent`.
QDialog* ShowRecordProperties(QWidget* parent, const Record& record,
                              std::optional<std::int64_t> zoneShown, FilesBeside& beside,
                              Sha256Maker& hasher);

// Opens a window showing `bytes`, the record's blocks as read from its file,
// as offset, hex and text, the record's location marked and in view.
QDialog* ShowRawRecord(QWidget* parent, const Record& record, std::string_view bytes);

// Opens a window listing the files a read of all files read, in the order
// read: evidence path, deleted or not, size, records, damaged records, the
// notes on the file as a whole (in full as the cell's tip), the outcome
// (ok, why it could not be read, or that the read stopped in it) and the
// digests of the same read.
QDialog* ShowSourcesRead(QWidget* parent, const std::vector<SourceOutcome>& sources);

}  // namespace tessaly
