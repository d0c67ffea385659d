#include "core/records/record_readers.h"

#include <array>

#include "core/records/index_dat_format.h"
#include "core/search/index_search.h"

namespace tessaly {

namespace {

RecordsOutcome NotBuilt(ByteSource& /*source*/, RecordSink& /*sink*/,
                        const RecordsOptions& /*options*/) {
    RecordsOutcome outcome;
    outcome.failure = RecordsOutcome::Failure::NotInThisBuild;
    return outcome;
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
    if (!got) {
        RecordsOutcome outcome;
        outcome.failure = RecordsOutcome::Failure::Unreadable;
        outcome.error = got.error();
        return outcome;
    }
    const std::string_view head(reinterpret_cast<const char*>(buf.data()), *got);
    for (const RecordReader& reader : readers) {
        if (reader.claims(head)) return reader.read(source, sink, options);
    }
    if (QualifiesAsWebCacheFile(FileName(options.file))) {
        RecordsOutcome outcome;
        outcome.failure = RecordsOutcome::Failure::NotDatabase;
        return outcome;
    }
    return kIndexFileReader.read(source, sink, options);
}

RecordsOutcome ReadRecordsFileWith(std::span<const RecordReader> readers, const std::string& path,
                                   RecordSink& sink, RecordsOptions options) {
    if (options.file.empty()) options.file = path;
    const auto source = OpenFileSource(path);
    if (!source) {
        RecordsOutcome outcome;
        outcome.failure = RecordsOutcome::Failure::Unreadable;
        outcome.error = source.error();
        return outcome;
    }
    return ReadRecordsWith(readers, **source, sink, options);
}

}  // namespace tessaly
