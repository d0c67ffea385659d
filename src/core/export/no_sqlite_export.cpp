// The case database in a build without SQLite (Windows): it says so.
#include "core/export/sqlite_export.h"

namespace tessaly {
namespace {

class NoSqlite final : public RecordWriter {
  public:
    void write(const Record&) override {}
    std::string failure() const override { return std::string(kNoSqlite); }
};

}  // namespace

bool WritesSqlite() { return false; }

std::unique_ptr<RecordWriter> MakeSqliteWriter(std::ostream&, std::string_view,
                                               const RecordExportOptions&) {
    return std::make_unique<NoSqlite>();
}

}  // namespace tessaly
