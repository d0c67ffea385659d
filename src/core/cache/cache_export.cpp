/*
 * Copies the cached files behind index records into an export folder, one subfolder per site, and
 * writes one CSV manifest row per record taken. CacheExportRun::Start opens the folder, creates
 * the manifest under a free name and builds the chain file, ManifestBuffer, ostream and table
 * writer, then a CacheExporter sharing the folder and a SHA-256 hasher. Each take() exports one
 * record through exportRecord, writes its row and tallies its outcome; finish() ends the table and
 * closes the manifest. Name clashes are settled by creating numbered names until a create fails
 * with something other than EEXIST.
 */
#include "core/cache/cache_export.h"

#include <cerrno>

#include "core/app/ascii_case.h"
#include "core/cache/files_beside.h"

namespace tessaly {
namespace {

// How many numbered names are tried before a file or site folder gives up.
constexpr unsigned kMaxTries = 100'000;
// The length counted includes the dot, so ".htm" is 4 and an extension of up to 16 bytes with its
// dot is kept.
constexpr std::size_t kMaxExtension = 16;

// Any other byte, every non-ASCII byte and both slashes included, becomes '_' in SafeName: "a/b c"
// gives "a_b_c".
bool KeptInName(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("-_.,+=@()[]~").find(c) != std::string_view::npos;
}

// The extension of `name` with its dot (".htm"), when it has one of at most
// kMaxExtension bytes that is not the whole name.
std::string_view ExtensionOf(std::string_view name) {
    // A dot at 0 gives no extension, so ".htaccess" is all stem; "page.tar.gz" gives ".gz".
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0 || name.size() - dot > kMaxExtension) return {};
    return name.substr(dot);
}

// Only ASCII letters change; other bytes pass through for SafeName to replace.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = LowerAscii(c);
    return out;
}

struct UrlParts {
    std::string_view scheme;
    std::string_view authority;  // empty without "//"
    std::string_view path;       // up to the query or fragment
};

UrlParts SplitUrl(std::string_view url) {
    UrlParts parts;
    const std::size_t colon = url.find(':');
    std::string_view rest = url;
    if (colon != std::string_view::npos) {
        parts.scheme = url.substr(0, colon);
        rest = url.substr(colon + 1);
    }
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const std::size_t end = rest.find_first_of("/?#");
        parts.authority = rest.substr(0, end);
        // An authority with nothing after it leaves the path empty.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    }
    parts.path = rest.substr(0, rest.find_first_of("?#"));
    return parts;
}

}  // namespace

// Replaces every byte KeptInName rejects, trims dots at both ends, shortens to kMaxExportName, and
// never returns an empty name: "..." trims to nothing and gives "_".
std::string SafeName(std::string_view text) {
    std::string name;
    name.reserve(text.size());
    for (const char c : text) name += KeptInName(c) ? c : '_';
    const std::size_t first = name.find_first_not_of('.');
    const std::size_t last = name.find_last_not_of('.');
    name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
    if (name.size() > kMaxExportName) {
        const std::string extension(ExtensionOf(name));
        // The extension survives the cut: a name 10 bytes too long ending in ".htm" keeps its
        // first kMaxExportName - 4 bytes, then ".htm".
        name = name.substr(0, kMaxExportName - extension.size()) + extension;
    }
    if (name.empty()) return "_";
    // A name IsWindowsDeviceName accepts gets a leading '_'.
    if (IsWindowsDeviceName(name)) name.insert(0, 1, '_');
    return name;
}

std::string SiteFolderName(std::string_view url) {
    const UrlParts parts = SplitUrl(url);
    std::string_view host = parts.authority;
    if (const std::size_t at = host.find_last_of('@'); at != std::string_view::npos) {
        host.remove_prefix(at + 1);
    }
    if (host.empty()) host = parts.scheme;
    return SafeName(Lower(host));
}

std::string ExportFileName(std::string_view url, std::string_view cacheFile) {
    const std::string_view path = SplitUrl(url).path;
    // With no '/', npos + 1 wraps to 0 and the whole path is the name.
    std::string name(path.substr(path.find_last_of('/') + 1));
    if (name.empty()) name = "index";
    if (ExtensionOf(name).empty()) name += ExtensionOf(cacheFile);
    return SafeName(name);
}

// "page.htm" with 3 gives "page_3.htm"; "index" with 2 gives "index_2".
std::string NumberedName(std::string_view name, unsigned n) {
    const std::string_view extension = ExtensionOf(name);
    const std::string_view stem = name.substr(0, name.size() - extension.size());
    return std::string(stem) + "_" + std::to_string(n) + std::string(extension);
}

// Times before 1970 or that UnixSeconds cannot convert give nullopt. For a FileTime the remainder
// of raw in 100-nanosecond ticks becomes nanoseconds: a remainder of 1234567 gives 123456700.
std::optional<UnixTime> UnixTimeOf(const StoredTime& time) {
    const auto seconds = UnixSeconds(time);
    if (!seconds || *seconds < 0) return std::nullopt;
    UnixTime t{*seconds, 0};
    if (time.form == TimeForm::FileTime)
        t.nanoseconds = static_cast<std::uint32_t>(time.raw % 10'000'000 * 100);
    return t;
}

// The order must match kManifestFieldNames. Size, hash and verdict are filled only for a file
// found, so a missing or unsafe one leaves them empty.
std::array<RecordField, kManifestFieldNames.size()> ManifestFields(const ExportedFile& f) {
    const CachedFile& c = f.file;
    const bool read = c.state == CachedFile::State::Found;
    return {
        FieldOfText(f.url, TextEncoding::Cp1252),
        FieldOfPath(f.indexFile),
        FieldOfNumber(f.recordOffset),
        FieldOfText(f.original, TextEncoding::Cp1252),
        f.exported.empty() ? RecordField{} : FieldOfWord(f.exported),
        FieldOfWord(CachedStateName(c.state)),
        read ? FieldOfNumber(c.size) : RecordField{},
        read ? FieldOfWord(c.sha256) : RecordField{},
        c.claimedType.empty() ? RecordField{} : FieldOfText(c.claimedType, TextEncoding::Cp1252),
        c.sniffedType.empty() ? RecordField{} : FieldOfWord(c.sniffedType),
        read ? FieldOfWord(VerdictName(c.verdict)) : RecordField{},
        f.problem.empty() ? RecordField{} : FieldOfWord(f.problem),
    };
}

// The folder made for each wanted name is kept in sites_, so later records reuse it. An existing
// folder (EEXIST) moves on to "_2", "_3" and so on; any other error gives up at once. A failure is
// not kept, so the next record of that site tries again.
CacheExporter::Site* CacheExporter::site(const std::string& wanted, std::string& problem) {
    if (const auto found = sites_.find(wanted); found != sites_.end()) return &found->second;
    for (unsigned n = 1; n <= kMaxTries; ++n) {
        // A site's name has no extension: "www.example.com_2".
        const std::string name = n == 1 ? wanted : wanted + "_" + std::to_string(n);
        auto folder = into_.subfolder(name);
        if (folder) {
            return &sites_.emplace(wanted, Site{name, std::move(*folder), {}}).first->second;
        }
        if (folder.error().number != EEXIST) {
            problem = "cannot make the folder " + name + ": " + folder.error().description;
            return nullptr;
        }
    }
    problem = "no free name for the folder " + wanted;
    return nullptr;
}

// Cookies and records with no cached file give no row. Any other outcome gives a row whose problem
// is empty only when the copy was whole and its times were set.
std::optional<ExportedFile> CacheExporter::exportRecord(FilesBeside& beside, const Record& record) {
    if (record.kind == RecordKind::Cookie) return std::nullopt;
    OpenedCachedFile opened = OpenCachedFile(beside, record);
    if (opened.file.state == CachedFile::State::NoFile) return std::nullopt;
    ExportedFile row;
    row.url = std::string(record.url.value_or(record.location.value_or("")));
    row.indexFile = std::string(record.file);
    row.recordOffset = record.offset;
    for (const std::string& name : opened.file.names) {
        if (!row.original.empty()) row.original += '/';
        row.original += name;
    }
    // Moves opened.file into the row, so each path uses it only as its last step.
    auto done = [&](std::string problem) {
        row.file = std::move(opened.file);
        row.problem = std::move(problem);
        return row;
    };
    if (opened.file.state != CachedFile::State::Found) {
        return done(std::string(CachedStateName(opened.file.state)) + ": " + opened.file.problem);
    }
    std::string problem;
    Site* const s = site(SiteFolderName(row.url), problem);
    if (s == nullptr) return done(problem);

    const std::string wanted = ExportFileName(row.url, *record.cacheFile);
    // The counter stays per wanted name for the site, so a second "index.htm" starts at
    // "index_2.htm" without trying "index.htm" again.
    unsigned& next = s->nextNumber[wanted];
    std::string name;
    std::unique_ptr<NewFile> copy;
    for (unsigned tries = 0; !copy && tries < kMaxTries; ++tries) {
        ++next;
        name = next == 1 ? wanted : NumberedName(wanted, next);
        auto made = s->folder->create(name);
        if (made) {
            copy = std::move(*made);
        } else if (made.error().number != EEXIST) {
            return done("cannot make " + s->name + "/" + name + ": " + made.error().description);
        }
    }
    if (!copy) return done("no free name for " + s->name + "/" + wanted);

    // Nothing is kept of a copy that is not whole.
    auto failed = [&](std::string why) {
        // The copy is closed before its removal is attempted.
        copy.reset();
        if (auto removed = s->folder->remove(name); !removed) {
            why += "; the part copied stays as " + s->name + "/" + name + " (" +
                   removed.error().description + ")";
        }
        return done(std::move(why));
    };
    // Streams the cached bytes into the copy while hashing them with hasher_.
    const auto copied = ReadCachedFile(
        opened, hasher_, [&](std::span<const unsigned char> bytes) { return copy->write(bytes); });
    if (!copied)
        return failed("cannot write " + s->name + "/" + name + ": " + copied.error().description);
    // The read may leave the file no longer Found, and its part copy is then dropped too.
    if (opened.file.state != CachedFile::State::Found) return failed(opened.file.problem);
    const auto times =
        copy->setTimes(UnixTimeOf(record.primaryTime), UnixTimeOf(record.secondaryTime));
    // Times are set before finish. Failing to set them keeps the copy (exported is set) and
    // records only a problem.
    if (auto closed = copy->finish(); !closed) {
        return failed("cannot write " + s->name + "/" + name + ": " + closed.error().description);
    }
    row.exported = s->name + "/" + name;
    if (!times) return done("its times could not be set: " + times.error().description);
    return done({});
}

// What is written through it goes into the manifest's new file; the first
// failed write ends the writing and is kept.
class CacheExportRun::ManifestBuffer final : public std::streambuf {
  public:
    // Sets no put area, so every character reaches xsputn or overflow. After the first failed
    // write each later write returns 0 and the stream goes bad.
    explicit ManifestBuffer(NewFile& file) : file_(file) {}
    std::optional<SystemError> error;

  protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        if (error) return 0;
        if (auto written = file_.write(std::string_view(s, static_cast<std::size_t>(n)));
            !written) {
            error = written.error();
            return 0;
        }
        return n;
    }
    int_type overflow(int_type ch) override {
        if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
        const char c = traits_type::to_char_type(ch);
        return xsputn(&c, 1) == 1 ? ch : traits_type::eof();
    }

  private:
    NewFile& file_;
};

CacheExportRun::~CacheExportRun() = default;

// failedPath names the folder while it opens, then the manifest, and is cleared only on success.
// Taken names move on from "manifest.csv" to "manifest_2.csv" up to "manifest_999.csv".
Result<std::unique_ptr<CacheExportRun>> CacheExportRun::Start(const std::string& dir,
                                                              std::string_view source,
                                                              std::string& failedPath) {
    std::unique_ptr<CacheExportRun> run(new CacheExportRun);
    failedPath = dir;
    auto into = ExportFolder::Open(dir);
    if (!into) return into.error();
    run->into_ = std::move(*into);
    std::string name = "manifest.csv";
    auto made = run->into_->create(name);
    for (unsigned n = 2; !made && made.error().number == EEXIST && n < 1000; ++n) {
        name = NumberedName("manifest.csv", n);
        made = run->into_->create(name);
    }
    run->manifestPath_ = PathBelow(dir, {&name, 1});
    if (!made) {
        failedPath = run->manifestPath_;
        return made.error();
    }
    failedPath.clear();
    run->manifestFile_ = std::move(*made);
    // Each object is built on the one before it: buffer over the file, stream over the buffer,
    // table writer over the stream.
    run->buffer_ = std::make_unique<ManifestBuffer>(*run->manifestFile_);
    run->stream_ = std::make_unique<std::ostream>(run->buffer_.get());
    run->manifest_ =
        MakeTableWriter("csv", *run->stream_, kManifestFieldNames, "cached files", source);
    run->manifest_->begin();
    run->hasher_ = std::make_unique<SystemSha256>();
    run->exporter_ = std::make_unique<CacheExporter>(*run->into_, *run->hasher_);
    return run;
}

// Missing and unsafe files are counted by state; any other file counts as copied when exported is
// set, even with a times problem, else as not copied. A record with no row is neither written nor
// counted.
std::optional<ExportedFile> CacheExportRun::take(FilesBeside& beside, const Record& record) {
    auto row = exporter_->exportRecord(beside, record);
    if (!row) return row;
    manifest_->row(ManifestFields(*row));
    switch (row->file.state) {
        case CachedFile::State::Missing:
            ++counts_.missing;
            break;
        case CachedFile::State::Unsafe:
            ++counts_.unsafe;
            break;
        default:
            ++(row->exported.empty() ? counts_.notCopied : counts_.copied);
    }
    return row;
}

Result<void> CacheExportRun::finish() {
    manifest_->end();
    stream_->flush();
    const auto closed = manifestFile_->finish();
    // A failed manifest write wins over the close result, since the file is then not whole even
    // when it closed.
    if (buffer_->error) return *buffer_->error;
    return closed;
}

}  // namespace tessaly
