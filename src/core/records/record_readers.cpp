#include "core/records/record_readers.h"

#include <algorithm>
#include <array>

#include "core/records/index_dat_format.h"
#include "core/search/index_search.h"

namespace tessaly {

namespace {

// Ends a read that failed before a reader began: the sink is finished, as a
// reader finishes it.
RecordsOutcome FailedBefore(RecordSink& sink, RecordsOutcome::Failure failure,
                            SourceError error = {}) {
    RecordsOutcome outcome;
    outcome.failure = failure;
    outcome.error = std::move(error);
    sink.finish(outcome);
    return outcome;
}

RecordsOutcome NotBuilt(ByteSource& /*source*/, RecordSink& sink,
                        const RecordsOptions& /*options*/) {
    return FailedBefore(sink, RecordsOutcome::Failure::NotInThisBuild);
}

// The last part of a path, after its last separator of either system.
std::string_view FileName(std::string_view path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool LooksLikeIndexFile(std::string_view head) {
    constexpr std::string_view kCommon = "Client UrlCache MMF Ver ";
    static_assert(indexdat::kSignature52.starts_with(kCommon) &&
                  indexdat::kSignature47.starts_with(kCommon));
    return head.starts_with(kCommon);
}

bool LooksLikeEseDatabase(std::string_view head) {
    return head.size() >= 8 && head.substr(4, 4) == std::string_view("\xEF\xCD\xAB\x89", 4);
}

const RecordReader kIndexFileReader{"index.dat", &LooksLikeIndexFile, &ReadRecords};
const RecordReader kWebCacheNotBuilt{"WebCache", &LooksLikeEseDatabase, &NotBuilt};

RecordsOutcome ReadRecordsWith(std::span<const RecordReader> readers, ByteSource& source,
                               RecordSink& sink, const RecordsOptions& options) {
    std::array<unsigned char, kRecordsHeadBytes> buf{};
    const Result<std::size_t> got = source.readAt(0, buf);
    if (!got) return FailedBefore(sink, RecordsOutcome::Failure::Unreadable, got.error());
    const std::string_view head(reinterpret_cast<const char*>(buf.data()), *got);
    for (const RecordReader& reader : readers) {
        if (reader.claims(head)) return reader.read(source, sink, options);
    }
    if (QualifiesAsWebCacheFile(FileName(options.file))) {
        return FailedBefore(sink, RecordsOutcome::Failure::NotDatabase);
    }
    return kIndexFileReader.read(source, sink, options);
}

IndexFileRead ReadRowsAndRecordsWith(std::span<const RecordReader> readers, ByteSource& source,
                                     RowSink& rows, RecordSink& records,
                                     const RecordsOptions& options) {
    std::array<unsigned char, kRecordsHeadBytes> buf{};
    const Result<std::size_t> got = source.readAt(0, buf);
    const std::string_view head(reinterpret_cast<const char*>(buf.data()), got ? *got : 0);
    const auto other = std::find_if(readers.begin(), readers.end(), [&](const RecordReader& r) {
        return r.read != kIndexFileReader.read && r.claims(head);
    });
    if (!got || other == readers.end()) return ReadIndexFile(source, rows, records, options);
    IndexFileRead read;
    read.rows = ScanSource(source, rows);
    if (read.rows.stopped) {
        read.records.stopped = true;
        records.finish(read.records);
        return read;
    }
    read.records = other->read(source, records, options);
    return read;
}

RecordsOutcome ReadRecordsFileWith(std::span<const RecordReader> readers, const std::string& path,
                                   RecordSink& sink, RecordsOptions options) {
    if (options.file.empty()) options.file = path;
    const auto source = OpenFileSource(path);
    if (!source) return FailedBefore(sink, RecordsOutcome::Failure::Unreadable, source.error());
    return ReadRecordsWith(readers, **source, sink, options);
}

}  // namespace tessaly
