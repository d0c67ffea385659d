#include "core/cookies/cookie_reader.h"

#include <algorithm>
#include <set>

#include "core/app/ascii_case.h"
#include "core/cache/cached_file.h"

namespace tessaly {
namespace {

// What a cookie record says of its file, kept past the read.
struct CookieRecord {
    std::uint64_t offset = 0;
    RecordStatus status = RecordStatus::Live;
    std::string user;
    std::optional<std::string> cacheFolder;
    std::string cacheFile;
};

class CookieRecords final : public RecordSink {
  public:
    bool take(const Record& r) override {
        if (r.kind == RecordKind::Cookie && r.cacheFile && !r.cacheFile->empty()) {
            CookieRecord c{r.offset, r.status, std::string(r.user), std::nullopt,
                           std::string(*r.cacheFile)};
            if (r.cacheFolder) c.cacheFolder = std::string(*r.cacheFolder);
            found.push_back(std::move(c));
        }
        return true;
    }
    std::vector<CookieRecord> found;
};

std::string Joined(const std::vector<std::string>& names) {
    std::string key;
    for (const std::string& name : names) {
        if (!key.empty()) key += '/';
        key += name;
    }
    return key;
}

bool EndsWithTxt(std::string_view name) {
    return name.size() > 4 && EqualNoCase(name.substr(name.size() - 4), ".txt");
}

// Hands every cookie of `file` to the sink as `row` says; false when the
// sink asks to stop.
bool Deliver(const CookieFile& file, CookieRow row, CookieSink& sink, std::size_t& count) {
    for (const Cookie& cookie : file.cookies) {
        row.cookie = &cookie;
        ++count;
        if (!sink.cookie(row)) return false;
    }
    return true;
}

void SayNotes(const CookieFile& file, std::string_view shown, CookieSink& sink) {
    for (const std::string& note : file.notes) sink.note(std::string(shown) + ": " + note);
}

}  // namespace

std::string_view NamingName(CookieRow::Naming naming) {
    switch (naming) {
        case CookieRow::Naming::Named:
            return "yes";
        case CookieRow::Naming::Unnamed:
            return "no";
        case CookieRow::Naming::Alone:
            break;
    }
    return "";
}

bool ReadCookiesAlone(ByteSource& source, std::string_view shown, CookieSink& sink) {
    const auto file = ReadCookieFile(source);
    if (!file) {
        sink.note(std::string(shown) + ": cannot read it: " + file.error().description);
        return false;
    }
    SayNotes(*file, shown, sink);
    CookieRow row;
    row.file = shown;
    std::size_t count = 0;
    return Deliver(*file, row, sink, count);
}

CookiesOfIndex ReadCookiesOfIndex(ByteSource& index, std::string_view indexFile,
                                  FilesBeside& beside, CookieSink& sink) {
    CookiesOfIndex result;
    CookieRecords records;
    result.records = ReadRecords(index, records, {indexFile, false});
    if (!result.records.ok()) return result;

    std::set<std::string> read;  // the files read, by their names below the index file's folder
    std::set<std::vector<std::string>> folders{{}};  // where files no record names are looked for
    for (const CookieRecord& c : records.found) {
        Record r;
        r.kind = RecordKind::Cookie;
        r.cacheFile = c.cacheFile;
        if (c.cacheFolder) {
            r.cacheFolder = *c.cacheFolder;
            if (UnsafeNameReason(*c.cacheFolder).empty()) folders.insert({*c.cacheFolder});
        }
        OpenedCachedFile opened = OpenCachedFile(beside, r);
        const std::string key = Joined(opened.file.names);
        if (!read.insert(key).second) continue;
        if (!opened.source) {
            if (opened.file.state == CachedFile::State::Unreadable) ++result.unreadable;
            sink.note(opened.file.shown + ": " + std::string(CachedStateName(opened.file.state)) +
                      ": " + opened.file.problem + " (named by the record at offset " +
                      std::to_string(c.offset) + ")");
            continue;
        }
        const auto file = ReadCookieFile(*opened.source);
        if (!file) {
            ++result.unreadable;
            sink.note(opened.file.shown + ": cannot read it: " + file.error().description);
            continue;
        }
        ++result.files;
        SayNotes(*file, opened.file.shown, sink);
        CookieRow row;
        row.file = opened.file.shown;
        row.naming = CookieRow::Naming::Named;
        row.indexFile = indexFile;
        row.recordOffset = c.offset;
        row.recordStatus = c.status;
        row.user = c.user;
        if (!Deliver(*file, row, sink, result.cookies)) {
            result.stopped = true;
            return result;
        }
    }

    for (const std::vector<std::string>& folder : folders) {
        auto names = beside.list(folder);
        if (!names) continue;  // a cache folder that is not there
        std::sort(names->begin(), names->end());
        for (const std::string& name : *names) {
            std::vector<std::string> path = folder;
            path.push_back(name);
            if (!EndsWithTxt(name) || read.count(Joined(path)) != 0) continue;
            auto source = beside.open(path);
            if (!source) continue;
            const auto file = ReadCookieFile(**source);
            const bool whole = file && !file->cookies.empty() && file->notes.empty() &&
                               std::all_of(file->cookies.begin(), file->cookies.end(),
                                           [](const Cookie& c) { return c.damage.empty(); });
            if (!whole) continue;
            ++result.files;
            const std::string shown = beside.shown(path);
            CookieRow row;
            row.file = shown;
            row.naming = CookieRow::Naming::Unnamed;
            row.indexFile = indexFile;
            if (!Deliver(*file, row, sink, result.cookies)) {
                result.stopped = true;
                return result;
            }
        }
    }
    return result;
}

}  // namespace tessaly
