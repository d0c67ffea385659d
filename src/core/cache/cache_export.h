#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "core/cache/cached_file.h"
#include "core/export/record_export.h"
#include "core/records/record.h"
#include "platform/export_folder.h"

namespace tessaly {

// The longest name SafeName makes, in bytes: far below every file system's
// limit, with room for a number put in to tell two files apart.
inline constexpr std::size_t kMaxExportName = 120;

// A name that every file system takes and no shell or Windows reads as more
// than a name, made from `text` (bytes of a URL): every byte other than ASCII
// letters, digits and - _ . , + = @ ( ) [ ] ~ becomes '_'; dots and spaces at
// either end go (no hidden name, no "." or ".."); a device name of Windows
// ("CON", "lpt1.txt") gets '_' in front; a name longer than kMaxExportName
// is cut, keeping an extension of up to 16 bytes; nothing left gives "_".
std::string SafeName(std::string_view text);

// The folder a URL's files go into: its host in lowercase with ":port" as
// "_port" ("www.example.com_8080"), made safe; for a URL without a host
// ("about:blank", "userdata:...") its scheme, and "_" when it has none.
std::string SiteFolderName(std::string_view url);

// The name a URL's file gets: the last part of its path (no query), or
// "index" for a path that ends in '/'; with the extension of `cacheFile`
// ("page[1].htm") when it has none of its own; made safe.
std::string ExportFileName(std::string_view url, std::string_view cacheFile);

// `name` told apart by the number `n`: "index_2.html", "README_3".
std::string NumberedName(std::string_view name, unsigned n);

// A stored time as a time of the file system: a UTC FILETIME or FAT time
// from 1970 on; nullopt otherwise.
std::optional<UnixTime> UnixTimeOf(const StoredTime& time);

// What became of one record's file: a row of the export's manifest.
struct ExportedFile {
    std::string url;
    std::string indexFile;  // the record's file
    std::uint64_t recordOffset = 0;
    std::string original;  // the record's names: "1AB2C3D4/page[1].htm"
    std::string exported;  // where the copy lies in the export folder ("site/name"); empty: none
    CachedFile file;       // found or not, size, SHA-256, types
    std::string problem;   // why there is no copy, or what went wrong with it; empty when none
};

// The fields of a manifest row, in the order and with the names every
// format uses.
inline constexpr std::array<std::string_view, 12> kManifestFieldNames{
    "url",  "index_file", "record_offset", "original",     "exported",   "state",
    "size", "sha256",     "claimed_type",  "sniffed_type", "type_check", "problem"};

// The values of kManifestFieldNames for `file`: what was found of it (the
// size, SHA-256 and sniffed type Null unless it was read), where its copy
// lies (Null when there is none) and what went wrong.
std::array<RecordField, kManifestFieldNames.size()> ManifestFields(const ExportedFile& file);

// Copies the files of cache records out into an export folder: one folder
// per site, each file a new file under a name made from its URL (numbered
// when the name is taken), with its last access and last modification times
// set from the record. Nothing in the folder is ever replaced or followed
// (ExportFolder); a copy that fails half-way is removed again.
class CacheExporter {
  public:
    CacheExporter(ExportFolder& into, Sha256Maker& hasher) : into_(into), hasher_(hasher) {}

    // The file of `record` (beside its index file in `beside`) copied out;
    // nullopt for a record that names no cached file (a cookie record names
    // its cookie file, which is read as cookies instead).
    std::optional<ExportedFile> exportRecord(FilesBeside& beside, const Record& record);

  private:
    struct Site {
        std::string name;  // the folder's name in the export folder
        std::unique_ptr<ExportFolder> folder;
        std::map<std::string, unsigned>
            nextNumber;  // by the file name wanted: the last number tried
    };
    // The folder of the site `wanted`, made or opened once; nullptr with
    // `problem` set when no name for it can be had.
    Site* site(const std::string& wanted, std::string& problem);

    ExportFolder& into_;
    Sha256Maker& hasher_;
    std::map<std::string, Site> sites_;  // by the name wanted
};

// What went into its folder of an export so far, by the state of each
// record's file.
struct CacheExportCounts {
    std::size_t copied = 0;
    std::size_t missing = 0;
    std::size_t unsafe = 0;     // names not looked up
    std::size_t notCopied = 0;  // there, but could not be read or copied
};

// One export into a folder: the folder opened (made when missing), its
// manifest (CSV) made as "manifest.csv", numbered when that name is taken,
// and each record's file copied out with its manifest row written and counted.
class CacheExportRun {
  public:
    // Opens `dir` and makes its manifest, titled after `source`. On failure
    // `failedPath` names what could not be written (`dir` or the manifest).
    static Result<std::unique_ptr<CacheExportRun>> Start(const std::string& dir,
                                                         std::string_view source,
                                                         std::string& failedPath);
    ~CacheExportRun();
    CacheExportRun(const CacheExportRun&) = delete;
    CacheExportRun& operator=(const CacheExportRun&) = delete;

    // Copies out the file of `record` (beside its index file in `beside`),
    // writes its manifest row and counts it; nullopt for a record that names
    // no cached file.
    std::optional<ExportedFile> take(FilesBeside& beside, const Record& record);
    // Ends the manifest and closes it; the first error in writing it.
    Result<void> finish();

    const std::string& manifestPath() const { return manifestPath_; }
    const CacheExportCounts& counts() const { return counts_; }

  private:
    class ManifestBuffer;
    CacheExportRun() = default;

    std::unique_ptr<ExportFolder> into_;
    std::unique_ptr<NewFile> manifestFile_;
    std::unique_ptr<ManifestBuffer> buffer_;
    std::unique_ptr<std::ostream> stream_;
    std::unique_ptr<TableWriter> manifest_;
    std::unique_ptr<SystemSha256> hasher_;
    std::unique_ptr<CacheExporter> exporter_;
    std::string manifestPath_;
    CacheExportCounts counts_;
};

}  // namespace tessaly
