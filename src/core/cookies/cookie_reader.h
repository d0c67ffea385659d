#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/cache/files_beside.h"
#include "core/cookies/cookie_file.h"
#include "core/records/records_reader.h"

namespace tessaly {

// One cookie with where it was found.
struct CookieRow {
    std::string_view file;  // the cookie file, as shown
    const Cookie* cookie = nullptr;
    // How the file was reached: a record of an index file names it (Named),
    // it lies beside an index file but no record names it (Unnamed), or it
    // was read on its own (Alone, no index file).
    enum class Naming : std::uint8_t { Named, Unnamed, Alone };
    Naming naming = Naming::Alone;
    std::string_view indexFile;  // empty when Alone
    // The first record that names the file, when Named.
    std::optional<std::uint64_t> recordOffset;
    std::optional<RecordStatus> recordStatus;
    std::string_view user;  // that record's user ("Cookie:user@host/")
};
std::string_view NamingName(CookieRow::Naming naming);  // "yes", "no", "" (Alone)

// Receives the cookies of a read, file by file in the order they are read.
class CookieSink {
  public:
    virtual ~CookieSink() = default;
    // Returns whether to go on: false ends the read after this cookie.
    virtual bool cookie(const CookieRow& row) = 0;
    // What is wrong with a cookie file as a whole, or with finding it: one
    // line, the file named in it ("PATH: TEXT").
    virtual void note(const std::string& text) = 0;
};

// Reads the cookie file in `source`, shown as `shown`, on its own: every
// cookie Alone; a read error or a note of the file goes to the sink's note.
// Returns false when the file could not be read, or the sink asked to stop.
bool ReadCookiesAlone(ByteSource& source, std::string_view shown, CookieSink& sink);

// What a read of the cookies of an index file found.
struct CookiesOfIndex {
    RecordsOutcome records;  // the read of the index file itself
    std::size_t files = 0;   // cookie files read
    std::size_t cookies = 0;
    // Named files that are there but could not be read (a read error, no
    // rights, a link, not a regular file); each is a note too.
    std::size_t unreadable = 0;
    bool stopped = false;  // the sink asked to stop
};

// Reads the cookie files the records of the index file `indexFile` name:
// each "Cookie:" record's file, found as OpenCachedFile finds it (in its
// cache folder or beside the index file in `beside`), read once however many
// records name it, the first record in file order naming it. A file that is
// missing or cannot be read is a note. Then every ".txt" file (in any letter
// case) that no record names, in the index file's folder and in the cache
// folders of its cookie records, whose cookies are all whole (at least one):
// those are Unnamed, in the order of their names.
// `index` holds the index file, shown as `indexFile`; when it cannot be read
// as one (see RecordsOutcome) nothing else is read: a file that is no index
// file may be a cookie file to read alone.
CookiesOfIndex ReadCookiesOfIndex(ByteSource& index, std::string_view indexFile,
                                  FilesBeside& beside, CookieSink& sink);

}  // namespace tessaly
