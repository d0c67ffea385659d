#include "webcache/webcache_reader.h"

#include <libesedb.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/extract/codepage.h"
#include "core/extract/contents_rows.h"
#include "webcache/esedb_source.h"
#include "webcache/page_check.h"
#include "webcache/webcache_mapping.h"

namespace tessaly::webcache {

namespace {

// No value of a WebCache row comes near this; a value that claims more is
// damage and is not read.
constexpr std::uint64_t kMaxValueBytes = std::uint64_t{16} << 20;
// A table's first rows that cannot be read are named one by one, the rest
// counted.
constexpr std::size_t kRowNotesPerTable = 3;
// Pages whose checksums do not match are named up to this many a table.
constexpr std::size_t kPagesNamed = 20;

// A libesedb error, freed with its owner.
class Error {
  public:
    Error() = default;
    Error(const Error&) = delete;
    Error& operator=(const Error&) = delete;
    ~Error() { libesedb_error_free(&error_); }
    libesedb_error_t** operator&() { return &error_; }
    // What the library said, made short; the error is freed.
    std::string take() { return ShortLibraryError(TakeErrorText(error_)); }

  private:
    libesedb_error_t* error_ = nullptr;
};

// One libesedb object, freed with its owner.
template <typename T, int (*Free)(T**, libesedb_error_t**)>
class Owned {
  public:
    Owned() = default;
    Owned(Owned&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    Owned& operator=(Owned&&) = delete;
    ~Owned() { reset(); }
    T* get() const { return p_; }
    T** out() {
        reset();
        return &p_;
    }
    void reset() {
        if (p_ == nullptr) return;
        Error error;
        Free(&p_, &error);
        p_ = nullptr;
    }

  private:
    T* p_ = nullptr;
};
using EseFile = Owned<libesedb_file_t, &libesedb_file_free>;
using EseTable = Owned<libesedb_table_t, &libesedb_table_free>;
using EseColumn = Owned<libesedb_column_t, &libesedb_column_free>;
using EseRecord = Owned<libesedb_record_t, &libesedb_record_free>;
using EseLongValue = Owned<libesedb_long_value_t, &libesedb_long_value_free>;

// How reading one value went.
enum class Got { Value, Null, Failed };

bool IsTextType(std::uint32_t type) {
    return type == LIBESEDB_COLUMN_TYPE_TEXT || type == LIBESEDB_COLUMN_TYPE_LARGE_TEXT;
}
bool IsBinaryType(std::uint32_t type) {
    return type == LIBESEDB_COLUMN_TYPE_BINARY_DATA ||
           type == LIBESEDB_COLUMN_TYPE_LARGE_BINARY_DATA;
}

// A value's size as the library gives it, checked against kMaxValueBytes.
bool SizeFits(std::uint64_t size, std::string& why) {
    if (size <= kMaxValueBytes) return true;
    why = "it claims " + std::to_string(size) + " bytes";
    return false;
}

// A value kept apart (a long value) whose data the database does not hold:
// a dirty database's row may refer to one that was never written.
Got MissingLongValue(std::string& why) {
    why = "it is kept apart, and the database does not hold it";
    return Got::Failed;
}

// The value of column `col` of a text column, as UTF-8 without its NUL.
Got ReadText(libesedb_record_t* record, int col, std::string& out, std::string& why) {
    Error error;
    const int isLong = libesedb_record_is_long_value(record, col, &error);
    if (isLong < 0) {
        why = error.take();
        return Got::Failed;
    }
    std::size_t size = 0;
    int got = 0;
    if (isLong == 1) {
        EseLongValue value;
        got = libesedb_record_get_long_value(record, col, value.out(), &error);
        if (got == 0) return MissingLongValue(why);
        if (got == 1) got = libesedb_long_value_get_utf8_string_size(value.get(), &size, &error);
        if (got == 1 && !SizeFits(size, why)) return Got::Failed;
        if (got == 1 && size > 0) {
            out.resize(size);
            got = libesedb_long_value_get_utf8_string(
                value.get(), reinterpret_cast<std::uint8_t*>(out.data()), size, &error);
        }
    } else {
        got = libesedb_record_get_value_utf8_string_size(record, col, &size, &error);
        if (got == 1 && !SizeFits(size, why)) return Got::Failed;
        if (got == 1 && size > 0) {
            out.resize(size);
            got = libesedb_record_get_value_utf8_string(
                record, col, reinterpret_cast<std::uint8_t*>(out.data()), size, &error);
        }
    }
    if (got < 0) {
        why = error.take();
        return Got::Failed;
    }
    if (got == 0) return Got::Null;
    out.resize(std::min(size, out.size()));
    out.resize(UpToNul(out).size());
    return Got::Value;
}

// The bytes of column `col` of a binary column.
Got ReadBinary(libesedb_record_t* record, int col, std::string& out, std::string& why) {
    Error error;
    const int isLong = libesedb_record_is_long_value(record, col, &error);
    if (isLong < 0) {
        why = error.take();
        return Got::Failed;
    }
    int got = 0;
    if (isLong == 1) {
        EseLongValue value;
        size64_t size = 0;
        got = libesedb_record_get_long_value(record, col, value.out(), &error);
        if (got == 0) return MissingLongValue(why);
        if (got == 1) got = libesedb_long_value_get_data_size(value.get(), &size, &error);
        if (got == 1 && !SizeFits(size, why)) return Got::Failed;
        if (got == 1) {
            out.resize(static_cast<std::size_t>(size));
            if (size > 0) {
                got = libesedb_long_value_get_data(
                    value.get(), reinterpret_cast<std::uint8_t*>(out.data()), out.size(), &error);
            }
        }
    } else {
        std::size_t size = 0;
        got = libesedb_record_get_value_binary_data_size(record, col, &size, &error);
        if (got == 1 && !SizeFits(size, why)) return Got::Failed;
        if (got == 1) {
            out.resize(size);
            if (size > 0) {
                got = libesedb_record_get_value_binary_data(
                    record, col, reinterpret_cast<std::uint8_t*>(out.data()), size, &error);
            }
        }
    }
    if (got < 0) {
        why = error.take();
        return Got::Failed;
    }
    return got == 0 ? Got::Null : Got::Value;
}

// The value of an integer column of any width (a FILETIME is one of 64 bits),
// its bits as they are.
Got ReadInteger(libesedb_record_t* record, int col, std::uint32_t type, std::uint64_t& out,
                std::string& why) {
    Error error;
    int got = 0;
    switch (type) {
        case LIBESEDB_COLUMN_TYPE_BOOLEAN:
        case LIBESEDB_COLUMN_TYPE_INTEGER_8BIT_UNSIGNED: {
            std::uint8_t v = 0;
            got = libesedb_record_get_value_8bit(record, col, &v, &error);
            out = v;
            break;
        }
        case LIBESEDB_COLUMN_TYPE_INTEGER_16BIT_SIGNED:
        case LIBESEDB_COLUMN_TYPE_INTEGER_16BIT_UNSIGNED: {
            std::uint16_t v = 0;
            got = libesedb_record_get_value_16bit(record, col, &v, &error);
            out = v;
            break;
        }
        case LIBESEDB_COLUMN_TYPE_INTEGER_32BIT_SIGNED:
        case LIBESEDB_COLUMN_TYPE_INTEGER_32BIT_UNSIGNED: {
            std::uint32_t v = 0;
            got = libesedb_record_get_value_32bit(record, col, &v, &error);
            out = v;
            break;
        }
        case LIBESEDB_COLUMN_TYPE_CURRENCY:
        case LIBESEDB_COLUMN_TYPE_DATE_TIME:
        case LIBESEDB_COLUMN_TYPE_INTEGER_64BIT_SIGNED: {
            std::uint64_t v = 0;
            got = libesedb_record_get_value_64bit(record, col, &v, &error);
            out = v;
            break;
        }
        default:
            why = "its column is of type " + std::to_string(type) + ", no number";
            return Got::Failed;
    }
    if (got < 0) {
        why = error.take();
        return Got::Failed;
    }
    return got == 0 ? Got::Null : Got::Value;
}

// What the Containers table says of one container.
struct Container {
    std::string name;
    std::string folder;
    std::string secureFolders;
};

// A table of the database, its columns found.
struct TableInfo {
    EseTable table;
    std::string name;
    TableShape shape;
    std::vector<std::string> names;    // by column index
    std::vector<std::uint32_t> types;  // by column index
};

// A tree of the database as the catalog (MSysObjects) has it: a table's rows,
// one of its indexes or its long values.
struct Tree {
    std::uint64_t table = 0;  // the object id of the table it belongs to
    std::uint64_t type = 0;   // 1 the table's rows, 3 an index, 4 long values
    std::uint64_t root = 0;   // its root page
};
constexpr std::uint64_t kRowsTree = 1;
constexpr std::uint64_t kIndexTree = 3;
constexpr std::uint64_t kLongValueTree = 4;

// The texts of one row, owned while the record that points into them is
// handed on.
struct RowTexts {
    std::string location, path, cacheFile, headers, redirect, cookieName, cookieValue, scratch, why;
    std::string damage;
    void clear() {
        for (std::string* s : {&location, &path, &cacheFile, &headers, &redirect, &cookieName,
                               &cookieValue, &scratch, &why, &damage}) {
            s->clear();
        }
    }
};

class DatabaseReader {
  public:
    DatabaseReader(ByteSource& source, RecordSink& sink, const RecordsOptions& options)
        : source_(source), sink_(sink), options_(options) {}
    DatabaseReader(const DatabaseReader&) = delete;
    DatabaseReader& operator=(const DatabaseReader&) = delete;
    ~DatabaseReader() {
        if (file_.get() != nullptr) {
            Error error;
            libesedb_file_close(file_.get(), &error);
        }
        file_.reset();
        FreeSourceHandle(handle_);
    }

    RecordsOutcome run() {
        if (!readHeader() || !checkPages() || !open()) return outcome_;
        int count = 0;
        Error error;
        if (libesedb_file_get_number_of_tables(file_.get(), &count, &error) != 1) {
            return damaged(error.take());
        }
        tables_.reserve(static_cast<std::size_t>(std::max(count, 0)));
        for (int i = 0; i < count; ++i) {
            if (!addTable(i)) return outcome_;
        }
        if (!namePages()) return outcome_;
        // The containers and partitions first: every row names its own.
        for (TableInfo& t : tables_) {
            if (t.shape.kind == TableKind::Containers && !readContainers(t)) return outcome_;
            if (t.shape.kind == TableKind::Partitions && !readPartitions(t)) return outcome_;
        }
        for (TableInfo& t : tables_) {
            if (t.shape.kind == TableKind::Rows && !readRows(t)) return outcome_;
            if (outcome_.stopped) break;
        }
        return outcome_;
    }

  private:
    bool fail(const SourceError& error) {
        outcome_.failure = RecordsOutcome::Failure::Unreadable;
        outcome_.error = error;
        return false;
    }

    // The outcome of a library failure where nothing can go on: a read error
    // of the source when that is what it was, else the library's account.
    RecordsOutcome damaged(const std::string& why) {
        if (readError_.number != 0) {
            fail(readError_);
        } else {
            outcome_.failure = RecordsOutcome::Failure::DamagedDatabase;
            outcome_.reason = why;
        }
        return outcome_;
    }

    // Something of the database could not be read; the read goes on unless
    // the source itself failed.
    bool skipped(std::string note) {
        if (readError_.number != 0) return fail(readError_);
        outcome_.warnings.push_back(std::move(note));
        outcome_.partial = true;
        return true;
    }

    bool readHeader() {
        std::vector<unsigned char> head(kDatabaseHeaderBytes);
        const Result<std::size_t> got = source_.readAt(0, head);
        if (!got) return fail(got.error());
        const std::string_view bytes(reinterpret_cast<const char*>(head.data()), *got);
        if (!LooksLikeEseDatabase(bytes)) {
            outcome_.failure = RecordsOutcome::Failure::NotDatabase;
            return false;
        }
        header_ = ReadDatabaseHeader(bytes);
        if (header_ && !header_->checksumMatches) {
            // The second page keeps a copy of the header.
            std::string note = "the database header's checksum does not match what it holds";
            if (const auto copy = FindHeaderCopy(source_)) {
                copySource_ = std::make_unique<HeaderCopySource>(source_, *copy, *copy);
                std::vector<unsigned char> again(kDatabaseHeaderBytes);
                const Result<std::size_t> reread = copySource_->readAt(0, again);
                if (!reread) return fail(reread.error());
                header_ =
                    ReadDatabaseHeader({reinterpret_cast<const char*>(again.data()), *reread});
                note += "; its copy was read instead";
            }
            outcome_.warnings.push_back(std::move(note));
        }
        if (header_ && header_->state != kCleanShutdown) {
            outcome_.warnings.insert(
                outcome_.warnings.begin(),
                "database state: " + std::string(DatabaseStateName(header_->state)) +
                    " (read as it lies, without replaying its logs)");
        }
        return true;
    }

    // The database as it lies: the source, or the source with the header's
    // copy for a damaged header.
    ByteSource& database() { return copySource_ ? *copySource_ : source_; }
    // The database as the library reads it: without the pages whose entries
    // point outside them, when there are such pages.
    ByteSource& libraryView() { return leftOut_ ? *leftOut_ : database(); }

    bool open() {
        handle_ = NewSourceHandle(libraryView(), readError_);
        Error error;
        if (handle_ == nullptr || libesedb_file_initialize(file_.out(), &error) != 1) {
            throw std::bad_alloc();
        }
        if (libesedb_file_open_file_io_handle(file_.get(), handle_, LIBESEDB_OPEN_READ, &error) !=
            1) {
            file_.reset();
            damaged(error.take());
            return false;
        }
        return true;
    }

    bool addTable(int i) {
        TableInfo info;
        Error error;
        if (libesedb_file_get_table(file_.get(), i, info.table.out(), &error) != 1) {
            return skipped("table " + std::to_string(i + 1) +
                           " of the catalog: not read: " + error.take());
        }
        info.name = utf8Name(info.table.get(), &libesedb_table_get_utf8_name_size,
                             &libesedb_table_get_utf8_name);
        int columns = 0;
        if (libesedb_table_get_number_of_columns(info.table.get(), &columns, 0, &error) != 1) {
            return skipped("table " + info.name + ": not read: " + error.take());
        }
        for (int c = 0; c < columns; ++c) {
            EseColumn column;
            std::uint32_t type = 0;
            if (libesedb_table_get_column(info.table.get(), c, column.out(), 0, &error) != 1 ||
                libesedb_column_get_type(column.get(), &type, &error) != 1) {
                return skipped("table " + info.name + ": not read: " + error.take());
            }
            info.names.push_back(utf8Name(column.get(), &libesedb_column_get_utf8_name_size,
                                          &libesedb_column_get_utf8_name));
            info.types.push_back(type);
        }
        info.shape = ShapeOfTable(info.names);
        tables_.push_back(std::move(info));
        return true;
    }

    // The UTF-8 name of a table or column ("" when the library has none).
    template <typename T>
    static std::string utf8Name(T* object, int (*sizeOf)(T*, std::size_t*, libesedb_error_t**),
                                int (*get)(T*, std::uint8_t*, std::size_t, libesedb_error_t**)) {
        Error error;
        std::size_t size = 0;
        if (sizeOf(object, &size, &error) != 1 || size == 0 || size > 4096) return {};
        std::string name(size, '\0');
        if (get(object, reinterpret_cast<std::uint8_t*>(name.data()), size, &error) != 1) return {};
        name.resize(UpToNul(name).size());
        return name;
    }

    // Calls `row` with each row of `t` that can be read, until the sink
    // stops; false when the read must end (the source failed). A row of the
    // containers or partitions with a value that cannot be read is noted.
    template <typename Row>
    bool eachRow(TableInfo& t, Row&& row) {
        Error error;
        int count = 0;
        if (libesedb_table_get_number_of_records(t.table.get(), &count, &error) != 1) {
            return skipped("table " + t.name + ": not read: " + error.take());
        }
        std::size_t failed = 0;
        for (int i = 0; i < count && !outcome_.stopped; ++i) {
            EseRecord record;
            int values = 0;
            if (libesedb_table_get_record(t.table.get(), i, record.out(), &error) != 1 ||
                libesedb_record_get_number_of_values(record.get(), &values, &error) != 1) {
                const std::string why = error.take();
                if (++failed <= kRowNotesPerTable) {
                    if (!skipped("table " + t.name + " row " + std::to_string(i + 1) +
                                 ": not read: " + why)) {
                        return false;
                    }
                } else if (readError_.number != 0) {
                    return fail(readError_);
                }
                continue;
            }
            values_ = values;
            texts_.clear();
            row(record.get());
            if (!texts_.damage.empty() && t.shape.kind != TableKind::Rows &&
                !skipped("table " + t.name + " row " + std::to_string(i + 1) + ": " +
                         texts_.damage)) {
                return false;
            }
        }
        if (failed > kRowNotesPerTable) {
            return skipped("table " + t.name + ": " + std::to_string(failed - kRowNotesPerTable) +
                           " more rows not read");
        }
        return readError_.number == 0 || fail(readError_);
    }

    // The column `c` of the row being read, when the table has it.
    int columnOf(const TableInfo& t, Column c) const {
        const int col = t.shape.columns[c];
        return col >= 0 && col < values_ ? col : -1;
    }

    std::optional<std::uint64_t> integer(const TableInfo& t, libesedb_record_t* record, Column c,
                                         std::string_view what) {
        const int col = columnOf(t, c);
        if (col < 0) return std::nullopt;
        std::uint64_t v = 0;
        switch (ReadInteger(record, col, t.types[static_cast<std::size_t>(col)], v, texts_.why)) {
            case Got::Value:
                return v;
            case Got::Null:
                return std::nullopt;
            case Got::Failed:
                note(what);
                return std::nullopt;
        }
        return std::nullopt;
    }

    StoredTime time(const TableInfo& t, libesedb_record_t* record, Column c,
                    std::string_view what) {
        StoredTime time;
        if (const auto v = integer(t, record, c, what)) {
            time.form = TimeForm::FileTime;
            time.raw = *v;
        }
        return time;
    }

    // The value of a text or binary column into `out`: text as UTF-8,
    // binary as its bytes. False when there is none.
    bool bytes(const TableInfo& t, libesedb_record_t* record, Column c, std::string& out,
               bool& binary, std::string_view what) {
        const int col = columnOf(t, c);
        if (col < 0) return false;
        const std::uint32_t type = t.types[static_cast<std::size_t>(col)];
        binary = IsBinaryType(type);
        Got got = Got::Null;
        if (IsTextType(type)) {
            got = ReadText(record, col, out, texts_.why);
        } else if (binary) {
            got = ReadBinary(record, col, out, texts_.why);
        } else {
            texts_.why = "its column is of type " + std::to_string(type) + ", no text";
            got = Got::Failed;
        }
        if (got == Got::Failed) note(what);
        return got == Got::Value;
    }

    // A text column's value, or a binary one's bytes up to a NUL read as
    // Windows-1252, as UTF-8 in `out`.
    bool text(const TableInfo& t, libesedb_record_t* record, Column c, std::string& out,
              std::string_view what) {
        bool binary = false;
        if (!bytes(t, record, c, out, binary, what)) return false;
        if (binary) out = Cp1252ToUtf8(UpToNul(out));
        return true;
    }

    void note(std::string_view what) {
        if (!texts_.damage.empty()) texts_.damage += "; ";
        texts_.damage += "its ";
        texts_.damage += what;
        texts_.damage += " could not be read: ";
        texts_.damage += texts_.why;
    }

    // Holds every page against its checksums and its entries against the
    // page, before the library reads any: a page whose entries point outside
    // it (written only in part) is left out of what the library reads, which
    // would otherwise read nothing of its table. False when the source
    // failed.
    bool checkPages() {
        if (!header_) return true;
        const std::uint32_t size = header_->pageSize;
        if (size != 2048 && size != 4096 && size != 8192 && size != 16384 && size != 32768) {
            return true;  // the library says what is wrong with the header
        }
        Result<PageMap> pages = CheckPages(database(), *header_);
        if (!pages) return fail(pages.error());
        pages_ = std::move(*pages);
        if (!pages_->entriesOutside.empty()) {
            leftOut_ =
                std::make_unique<PagesLeftOutSource>(database(), size, pages_->entriesOutside);
        }
        return true;
    }

    // Names the pages checkPages found wanting with the table they belong to
    // (from the catalog), and each table whose root page is wiped or lies
    // past the end of the file: such a table has lost its rows. A page whose
    // checksums do not match is read as it lies; one left out has lost what
    // it held, and the rest of its table is read. False when the source
    // failed.
    bool namePages() {
        if (!pages_) return true;
        const PageMap* pages = &*pages_;

        std::map<std::uint64_t, std::string> tableNames;  // by object id
        std::map<std::uint64_t, std::uint64_t> owners;    // tree object id -> table object id
        std::vector<std::pair<std::string, Tree>> trees;
        for (TableInfo& t : tables_) {
            if (t.name != "MSysObjects") continue;
            auto column = [&](std::string_view name) {
                const auto at = std::find(t.names.begin(), t.names.end(), name);
                return at == t.names.end() ? -1 : static_cast<int>(at - t.names.begin());
            };
            const int table = column("ObjidTable"), type = column("Type"), id = column("Id"),
                      root = column("ColtypOrPgnoFDP"), name = column("Name");
            if (table < 0 || type < 0 || id < 0 || root < 0 || name < 0) break;
            auto number = [&](libesedb_record_t* record, int col) -> std::optional<std::uint64_t> {
                std::uint64_t v = 0;
                if (col >= values_ ||
                    ReadInteger(record, col, t.types[static_cast<std::size_t>(col)], v,
                                texts_.why) != Got::Value) {
                    return std::nullopt;
                }
                return v;
            };
            if (!eachRow(t, [&](libesedb_record_t* record) {
                    const auto owner = number(record, table), kind = number(record, type),
                               object = number(record, id), page = number(record, root);
                    if (!owner || !kind || !object || !page) return;
                    if (*kind != kRowsTree && *kind != kIndexTree && *kind != kLongValueTree)
                        return;
                    std::string objectName;
                    if (*kind == kRowsTree && name < values_ &&
                        ReadText(record, name, objectName, texts_.why) == Got::Value) {
                        tableNames[*object] = objectName;
                    }
                    owners[*object] = *owner;
                    trees.push_back({objectName, {*owner, *kind, *page}});
                })) {
                return false;
            }
            break;
        }
        auto tableOf = [&](std::uint64_t object) -> std::string {
            const auto owner = owners.find(object);
            if (owner == owners.end()) return {};
            const auto name = tableNames.find(owner->second);
            return name == tableNames.end() ? std::string() : name->second;
        };
        for (const auto& [name, tree] : trees) {
            if (tree.type != kRowsTree) continue;
            const PageState state = pages->state(tree.root);
            if (state == PageState::Missing) {
                skipped("table " + name + ": its root page " + std::to_string(tree.root) +
                        " lies past the end of the file; its rows are lost");
            } else if (state == PageState::Empty) {
                skipped("table " + name + ": its root page " + std::to_string(tree.root) +
                        " is all zeros; its rows are lost");
            }
        }
        // The pages that do not hold what was written and those left out, by
        // table in page order, then those that hold data but are no pages at
        // all.
        struct Named {
            std::vector<std::uint64_t> mismatched, leftOut;
        };
        std::map<std::string, Named> named;
        std::vector<std::string> order;
        std::vector<std::uint64_t> foreign;
        const auto& leftOut = pages->entriesOutside;
        for (std::uint64_t page = 1; page <= pages->states.size(); ++page) {
            const PageState state = pages->state(page);
            if (state == PageState::Foreign) foreign.push_back(page);
            const bool left = std::binary_search(leftOut.begin(), leftOut.end(), page);
            if (state != PageState::Mismatch && !left) continue;
            const std::string table = tableOf(pages->owners[page - 1]);
            Named& lists = named[table];
            if (lists.mismatched.empty() && lists.leftOut.empty()) order.push_back(table);
            (left ? lists.leftOut : lists.mismatched).push_back(page);
        }
        for (const std::string& table : order) {
            const Named& lists = named[table];
            const std::string prefix = table.empty() ? std::string() : "table " + table + ": ";
            if (!lists.mismatched.empty()) {
                const bool one = lists.mismatched.size() == 1;
                std::string note = prefix + PageList(lists.mismatched);
                note += one ? ": its checksum does not match what it holds; "
                            : ": their checksums do not match what they hold; ";
                if (table.empty()) {
                    note += one ? "no table owns it" : "no table owns them";
                } else {
                    note += one ? "read as it lies" : "read as they lie";
                }
                outcome_.warnings.push_back(std::move(note));
            }
            if (!lists.leftOut.empty()) {
                const bool one = lists.leftOut.size() == 1;
                std::string note = prefix + PageList(lists.leftOut);
                note += one ? ": its entries point outside the page (written only in part); "
                            : ": their entries point outside their pages (written only in part); ";
                if (table.empty()) {
                    note += one ? "no table owns it" : "no table owns them";
                    outcome_.warnings.push_back(std::move(note));
                } else {
                    note += one ? "what it holds is left out, the rest of the table read"
                                : "what they hold is left out, the rest of the table read";
                    if (!skipped(std::move(note))) return false;
                }
            }
        }
        if (!foreign.empty()) {
            outcome_.warnings.push_back(PageList(foreign) +
                                        (foreign.size() == 1 ? ": holds data but no page header"
                                                             : ": hold data but no page header"));
        }
        return true;
    }

    // "page 7" or "pages 7, 9, ... and 3 more".
    static std::string PageList(const std::vector<std::uint64_t>& pages) {
        std::string text = pages.size() == 1 ? "page " : "pages ";
        for (std::size_t i = 0; i < pages.size() && i < kPagesNamed; ++i) {
            if (i != 0) text += ", ";
            text += std::to_string(pages[i]);
        }
        if (pages.size() > kPagesNamed) {
            text += " and " + std::to_string(pages.size() - kPagesNamed) + " more";
        }
        return text;
    }

    bool readContainers(TableInfo& t) {
        return eachRow(t, [&](libesedb_record_t* record) {
            const auto id = integer(t, record, Column::ContainerId, "ContainerId");
            if (!id) return;
            Container c;
            text(t, record, Column::Name, c.name, "Name");
            text(t, record, Column::Directory, c.folder, "Directory");
            text(t, record, Column::SecureDirectories, c.secureFolders, "SecureDirectories");
            containers_[*id] = std::move(c);
        });
    }

    bool readPartitions(TableInfo& t) {
        return eachRow(t, [&](libesedb_record_t* record) {
            const auto id = integer(t, record, Column::TableId, "TableId");
            std::string folder;
            if (id && text(t, record, Column::Directory, folder, "Directory")) {
                partitionFolders_[*id] = std::move(folder);
            }
        });
    }

    bool readRows(TableInfo& t) {
        // A partitioned table (CookieEntryEx_5, ...) has its folder from PartitionsEx.
        const std::optional<std::uint64_t> number = TableNumber(t.name);
        const std::string* partitionFolder = nullptr;
        if (number && !t.shape.columns.has(Column::ContainerId)) {
            const auto p = partitionFolders_.find(*number);
            if (p != partitionFolders_.end()) partitionFolder = &p->second;
        }
        const bool cookies = t.shape.columns.has(Column::ReversedDomain) &&
                             t.shape.columns.has(Column::Name) &&
                             t.shape.columns.has(Column::Value);
        return eachRow(t, [&](libesedb_record_t* record) {
            Record r;
            r.file = options_.file;
            r.sourceDeleted = options_.sourceDeleted;
            r.status = RecordStatus::Live;
            r.type = t.shape.leaks ? RecordType::Leak : RecordType::Url;
            r.encoding = TextEncoding::Utf8;
            r.table = t.name;
            r.entryId = integer(t, record, Column::EntryId, "entry id");

            const Container* container = nullptr;
            if (const auto id = integer(t, record, Column::ContainerId, "ContainerId")) {
                const auto c = containers_.find(*id);
                if (c != containers_.end()) container = &c->second;
            }
            if (container != nullptr) {
                r.container = container->name;
                r.containerFolder = container->folder;
            } else if (partitionFolder != nullptr) {
                r.containerFolder = *partitionFolder;
            }

            if (text(t, record, Column::Url, texts_.location, "Url")) {
                r.location = texts_.location;
            } else if (text(t, record, Column::ReversedDomain, texts_.scratch, "RDomain")) {
                texts_.location = DomainOfReversed(texts_.scratch);
                if (text(t, record, Column::Path, texts_.path, "Path")) {
                    texts_.location += texts_.path;
                }
                r.location = texts_.location;
            }
            bool binary = false;
            if (bytes(t, record, Column::ResponseHeaders, texts_.scratch, binary,
                      "ResponseHeaders")) {
                texts_.headers = binary ? HeadersText(texts_.scratch) : texts_.scratch;
                if (!texts_.headers.empty()) r.headers = texts_.headers;
            }
            std::optional<RecordKind> kind;
            if (container != nullptr) kind = KindOfContainer(container->name);
            if (!kind && cookies) kind = RecordKind::Cookie;
            if (r.location) {
                const LocationParts parts =
                    SplitLocation(*r.location, r.headers.value_or(std::string_view{}));
                r.user = parts.user;
                r.url = parts.url;
                r.kind = kind.value_or(parts.kind);
            } else {
                r.kind = kind.value_or(RecordKind::Cache);
            }

            r.primaryTime = time(t, record, Column::AccessedTime, "accessed time");
            r.secondaryTime = time(t, record, Column::ModifiedTime, "modified time");
            r.secondaryTime.local =
                r.kind == RecordKind::DailyHistory || r.kind == RecordKind::WeeklyHistory;
            r.expiryTime = time(t, record, Column::ExpiryTime, "expiry time");
            r.lastCheckedTime = time(t, record, Column::SyncTime, "SyncTime");
            r.creationTime = time(t, record, Column::CreationTime, "CreationTime");
            r.postCheckTime = time(t, record, Column::PostCheckTime, "PostCheckTime");
            if (const auto hits = integer(t, record, Column::Hits, "AccessCount")) {
                r.hits = static_cast<std::uint32_t>(*hits);
            }
            r.cachedSize = integer(t, record, Column::FileSize, "file size");

            const auto folder = integer(t, record, Column::SecureDirectory, "SecureDirectory");
            if (folder && *folder != 0 && container != nullptr) {
                r.cacheFolder = SecureFolder(container->secureFolders, *folder);
                if (!r.cacheFolder) {
                    texts_.why = "it is folder " + std::to_string(*folder) +
                                 " of the container's " +
                                 std::to_string(container->secureFolders.size() / 8);
                    note("cache folder");
                }
            }
            if (text(t, record, Column::Filename, texts_.cacheFile, "Filename")) {
                r.cacheFile = texts_.cacheFile;
            }
            if (text(t, record, Column::RedirectUrl, texts_.redirect, "RedirectUrl")) {
                r.redirectTo = texts_.redirect;
            }
            if (cookies) {
                if (text(t, record, Column::Name, texts_.cookieName, "cookie name")) {
                    r.cookieName = texts_.cookieName;
                }
                if (text(t, record, Column::Value, texts_.cookieValue, "cookie value")) {
                    r.cookieValue = texts_.cookieValue;
                }
            }
            r.damage = texts_.damage;
            ++outcome_.records;
            if (!sink_.take(r)) outcome_.stopped = true;
        });
    }

    ByteSource& source_;
    RecordSink& sink_;
    const RecordsOptions& options_;
    RecordsOutcome outcome_;
    std::optional<DatabaseHeader> header_;
    std::unique_ptr<HeaderCopySource> copySource_;
    std::optional<PageMap> pages_;
    std::unique_ptr<PagesLeftOutSource> leftOut_;
    SourceError readError_;
    libbfio_handle_t* handle_ = nullptr;
    EseFile file_;
    std::vector<TableInfo> tables_;
    std::map<std::uint64_t, Container> containers_;
    std::map<std::uint64_t, std::string> partitionFolders_;
    int values_ = 0;  // the values of the row being read
    RowTexts texts_;
};

}  // namespace

RecordsOutcome ReadWebCache(ByteSource& source, RecordSink& sink, const RecordsOptions& options) {
    const RecordsOutcome outcome = DatabaseReader(source, sink, options).run();
    sink.finish(outcome);
    return outcome;
}

const RecordReader kWebCacheReader{"WebCache", &LooksLikeEseDatabase, &ReadWebCache};

}  // namespace tessaly::webcache
