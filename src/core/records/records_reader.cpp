#include "core/records/records_reader.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

#include "core/extract/contents_rows.h"
#include "core/extract/scanner.h"
#include "core/io/forward_window.h"
#include "core/records/index_dat_format.h"
#include "core/records/record_decode.h"
#include "core/records/record_readers.h"

namespace tessaly {
namespace {

namespace fmt = indexdat;

using fmt::kMaxRecordBytes;
// The walk reads the file forward in pieces of at least this size; as it is
// twice the most a record is read, each refill reads at least half of it
// anew.
constexpr std::size_t kWindowBytes = std::size_t{2} << 20;
// The sink hears how far the walk has come at least this often.
constexpr std::uint64_t kReachStep = 64 * 1024;
// Hash entries are read in pieces of this size.
constexpr std::size_t kHashReadBytes = 64 * 1024;
// Offsets in the file's structures are 32-bit.
constexpr std::uint64_t kAddressable = std::uint64_t{1} << 32;

// One bit per block of the addressable part of the file.
class BlockBits {
  public:
    explicit BlockBits(std::uint64_t blocks) : words_((blocks + 63) / 64, 0) {}
    bool test(std::uint64_t block) const {
        return block / 64 < words_.size() && (words_[block / 64] >> (block % 64) & 1) != 0;
    }
    void set(std::uint64_t block) {
        if (block / 64 < words_.size()) words_[block / 64] |= std::uint64_t{1} << (block % 64);
    }

  private:
    std::vector<std::uint64_t> words_;
};

class Reader;

// The raw scan in turn with the records: its rows go to the caller's row sink,
// if any, and those that lie in no record to the reader as fragments.
class ScanTurns final : public RowSink {
  public:
    ScanTurns(Reader& reader, RowSink* rows) : reader_(reader), rows_(rows) {}
    bool take(const ScanRow& row) override;
    bool reached(std::uint64_t position) override { return !rows_ || rows_->reached(position); }

  private:
    Reader& reader_;
    RowSink* rows_;
};

class Reader {
  public:
    // `rows`, if any, takes every row of the raw scan, read in turn with the
    // records.
    Reader(ByteSource& source, RecordSink& sink, const RecordsOptions& options,
           RowSink* rows = nullptr)
        : source_(source),
          sink_(sink),
          options_(options),
          rows_(rows),
          end_(source.size()),
          window_(source, end_, kWindowBytes),
          blocks_(end_ > fmt::kDataStart
                      ? (std::min(end_, kAddressable) - fmt::kDataStart + fmt::kBlockSize - 1) /
                            fmt::kBlockSize
                      : 0),
          live_(blocks_),
          listed_(blocks_),
          tables_(blocks_),
          turns_(*this, rows) {}

    RecordsOutcome run() {
        if (options_.fragments || rows_) {
            scan_ = std::make_unique<ProgressiveScan>(
                source_, turns_,
                static_cast<std::size_t>(std::min<std::uint64_t>(end_, kDefaultBlockSize)));
        }
        const bool readToTheEnd = readRecords();
        // The rows go on to the end of the file, whatever ended the records.
        recordsDone_ = true;
        if (rows_ && !scan_->ended()) {
            scan_->advanceTo(std::numeric_limits<std::uint64_t>::max());
        }
        if (!readToTheEnd) return outcome_;
        // Another program may have written to the file meanwhile.
        const Result<std::uint64_t> now = source_.currentSize();
        if (!now) return fail(now.error());
        if (*now != end_) outcome_.sizeChange = RecordsOutcome::SizeChange{end_, *now};
        return outcome_;
    }

    // The outcome of the raw scan, when there is one.
    ScanOutcome scanOutcome() const { return scan_ ? scan_->outcome() : ScanOutcome{}; }

    void fragment(std::uint64_t position, std::string_view bytes) {
        if (!options_.fragments || recordsDone_ || outcome_.stopped ||
            (position >= spanStart_ && position < spanEnd_)) {
            return;
        }
        // An entry inside the text of the fragment before it (the address 13
        // bytes into "Visited: bob@http://...") is part of that fragment.
        if (position < fragmentEnd_) return;
        Record r;
        r.file = options_.file;
        r.sourceDeleted = options_.sourceDeleted;
        r.offset = position;
        r.type = RecordType::None;
        r.status = RecordStatus::Fragment;
        r.allocated =
            position < fmt::kDataStart ? Allocation::Yes : allocation(position, fmt::kBlockSize);
        r.location = UpToNul(bytes);
        fragmentEnd_ = position + r.location->size();
        const LocationParts parts = SplitLocation(*r.location, {});
        r.user = parts.user;
        r.url = parts.url;
        r.kind = parts.kind;
        ++outcome_.fragments;
        if (!sink_.take(r)) outcome_.stopped = true;
    }

  private:
    // The records, in file order; false when the read ended early: a file
    // that is no index file, or a read that failed.
    bool readRecords() {
        if (!readHeader() || !readHashTables() || !readLeakList()) return false;
        std::uint64_t reach = fmt::kDataStart;
        for (std::uint64_t at = fmt::kDataStart; at < end_ && !outcome_.stopped;) {
            if (at >= reach) {
                if (!sink_.reached(at)) {
                    outcome_.stopped = true;
                    break;
                }
                reach = at + kReachStep;
            }
            const std::string_view head = window_.view(at, 8);
            if (head.empty()) {
                if (window_.error().number == 0) break;
                fail(window_.error());
                return false;
            }
            const BlockSignature signature = SignatureAt(head);
            if (signature == BlockSignature::None) {
                at += fmt::kBlockSize;
                continue;
            }
            if (scan_ && !advanceScan(at)) return outcome_.stopped;
            if (outcome_.stopped) break;  // a fragment before this record was the last
            const std::uint64_t length = readRecord(at, signature, head);
            if (window_.error().number != 0) {
                fail(window_.error());
                return false;
            }
            if (outcome_.failure != RecordsOutcome::Failure::None) return false;
            // At least a block on, even when the file shrank under the read.
            at += std::max<std::uint64_t>(fmt::kBlockSize, (length + fmt::kBlockSize - 1) /
                                                               fmt::kBlockSize * fmt::kBlockSize);
        }
        if (scan_ && !outcome_.stopped) {
            return advanceScan(std::numeric_limits<std::uint64_t>::max()) || outcome_.stopped;
        }
        return true;
    }

    // The raw scan's turn, up to `position`; false when it failed (the read
    // fails with it) or its rows stopped it (the records stop with it).
    bool advanceScan(std::uint64_t position) {
        if (!scan_->advanceTo(position)) {
            fail(ScanFailure(*scan_));
            return false;
        }
        if (scan_->outcome().stopped) {
            outcome_.stopped = true;
            return false;
        }
        return true;
    }

    RecordsOutcome fail(SystemError error) {
        outcome_.failure = RecordsOutcome::Failure::Unreadable;
        outcome_.error = std::move(error);
        return outcome_;
    }

    static SystemError ScanFailure(const ProgressiveScan& scan) {
        return {scan.outcome().error.number, scan.outcome().error.description};
    }

    // Reads exactly `into.size()` bytes at `offset`, or fewer at the end of
    // the file (or where it now ends); false after a read error (the outcome
    // says why).
    bool readAt(std::uint64_t offset, std::span<unsigned char> into, std::size_t& got) {
        got = 0;
        if (offset >= end_) return true;
        into = into.first(
            static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), end_ - offset)));
        while (got < into.size()) {
            const Result<std::size_t> n = source_.readAt(offset + got, into.subspan(got));
            if (!n) {
                fail(n.error());
                return false;
            }
            if (*n == 0) break;
            got += *n;
        }
        return true;
    }

    bool isBlockStart(std::uint64_t offset) const {
        return offset >= fmt::kDataStart && offset < end_ && offset < kAddressable &&
               (offset - fmt::kDataStart) % fmt::kBlockSize == 0;
    }
    static std::uint64_t blockOf(std::uint64_t offset) {
        return (offset - fmt::kDataStart) / fmt::kBlockSize;
    }

    bool readHeader() {
        header_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(end_, fmt::kDataStart)));
        std::size_t got = 0;
        if (!readAt(0, header_, got)) return false;
        header_.resize(got);
        const std::string_view head(reinterpret_cast<const char*>(header_.data()), header_.size());
        auto isSignature = [&](std::string_view signature) {
            return head.size() >= fmt::kSignatureField &&
                   head.substr(0, signature.size()) == signature && head[signature.size()] == '\0';
        };
        if (isSignature(fmt::kSignature52)) {
            layout_ = &fmt::kUrlLayout52;
        } else if (isSignature(fmt::kSignature47)) {
            layout_ = &fmt::kUrlLayout47;
        } else {
            outcome_.failure = RecordsOutcome::Failure::NotCacheFile;
            outcome_.signature = std::string(UpToNul(head.substr(0, fmt::kSignatureField)));
            return false;
        }
        // Without the whole header there are no records, and no bitmap to
        // say what is in use.
        if (header_.size() < fmt::kDataStart) {
            outcome_.failure = RecordsOutcome::Failure::HeaderCut;
            outcome_.cutAt = header_.size();
            return false;
        }
        const std::uint32_t count =
            std::min<std::uint32_t>(header32(fmt::kHeaderCacheFolderCount), fmt::kMaxCacheFolders);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::size_t at = fmt::kHeaderCacheFolders + i * fmt::kCacheFolderEntrySize +
                                   fmt::kCacheFolderNameOffset;
            folders_.push_back(UpToNul(head.substr(at, fmt::kCacheFolderNameLength)));
        }
        return true;
    }

    std::uint32_t header32(std::size_t at) const {
        return at + 4 <= header_.size() ? Le32(header_.data() + at) : 0;
    }

    void warn(std::string text) { outcome_.warnings.push_back(std::move(text)); }

    // Where a chain of `what` leads from `from` (the header when 0) to `to`,
    // with `why` it ends there.
    void warnChain(std::string_view what, std::uint64_t from, std::uint64_t to,
                   std::string_view why) {
        warn(std::string(what) + " leads from " +
             (from == 0 ? std::string("the header") : "offset " + std::to_string(from)) +
             " to offset " + std::to_string(to) + ", " + std::string(why));
    }

    std::string pastTheEnd() const {
        return "past the end of the file (" + std::to_string(end_) + " bytes)";
    }

    // Whether a chain of `what` may go on from `from` to `to`: not when `to`
    // lies past the end of the file or is a start in `read` (a loop, said
    // as `again`); either is a warning.
    bool leadsOn(std::string_view what, std::uint64_t from, std::uint64_t to, const BlockBits& read,
                 std::string_view again) {
        if (to >= end_) {
            warnChain(what, from, to, pastTheEnd());
            return false;
        }
        if (isBlockStart(to) && read.test(blockOf(to))) {
            warnChain(what, from, to, again);
            return false;
        }
        return true;
    }

    // Marks the record every entry in use leads to as live, following the
    // chain of tables until it ends, loops, or leads to something that is no
    // table (a warning). A table is read only up to a block an earlier one
    // took, so the tables together read at most the file.
    bool readHashTables() {
        static constexpr std::string_view kChain = "the hash table chain";
        std::vector<unsigned char> buf(
            static_cast<std::size_t>(std::min<std::uint64_t>(end_, kHashReadBytes)));
        BlockBits taken(blocks_);
        std::uint64_t from = 0;
        for (std::uint64_t table = header32(fmt::kHeaderHashTable); table != 0;) {
            if (!leadsOn(kChain, from, table, tables_, "back to a table already read (a loop)")) {
                break;
            }
            if (isBlockStart(table) && taken.test(blockOf(table))) {
                warnChain(kChain, from, table, "inside a table already read");
                break;
            }
            std::array<unsigned char, fmt::kHashHeaderSize> head{};
            std::size_t got = 0;
            if (isBlockStart(table) && !readAt(table, head, got)) return false;
            if (got < head.size() || SignatureAt({reinterpret_cast<const char*>(head.data()),
                                                  got}) != BlockSignature::Hash) {
                warnChain(kChain, from, table, "where no hash table begins");
                break;
            }
            const std::uint32_t blocks = Le32(head.data() + fmt::kRecordBlocks);
            std::uint64_t length =
                std::min<std::uint64_t>(std::uint64_t{blocks} * fmt::kBlockSize, end_ - table);
            if (length <= fmt::kHashHeaderSize) {
                warn("the hash table at offset " + std::to_string(table) + " claims " +
                     std::to_string(blocks) + " blocks; the chain ends there");
                break;
            }
            for (std::uint64_t at = table; at < table + length; at += fmt::kBlockSize) {
                if (taken.test(blockOf(at))) {
                    warn("the hash table at offset " + std::to_string(table) +
                         " runs into a table already read at offset " + std::to_string(at) +
                         "; read up to there");
                    length = at - table;
                    break;
                }
                taken.set(blockOf(at));
            }
            tables_.set(blockOf(table));
            for (std::uint64_t at = table + fmt::kHashHeaderSize;
                 at + fmt::kHashEntrySize <= table + length;) {
                const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(
                    buf.size(), (table + length - at) / fmt::kHashEntrySize * fmt::kHashEntrySize));
                if (!readAt(at, {buf.data(), want}, got)) return false;
                for (std::size_t e = 0; e + fmt::kHashEntrySize <= got; e += fmt::kHashEntrySize) {
                    markEntry(Le32(buf.data() + e), Le32(buf.data() + e + 4));
                }
                if (got < want) break;
                at += got;
            }
            from = table;
            table = Le32(head.data() + fmt::kHashNext);
        }
        return true;
    }

    void markEntry(std::uint32_t hash, std::uint32_t offset) {
        if (hash == fmt::kHashUnused || hash == fmt::kHashUnusedLater || hash == offset) return;
        if ((hash & fmt::kHashDeletedBit) != 0 &&
            (hash & fmt::kHashRedirectMask) != fmt::kHashRedirectState) {
            return;
        }
        if (isBlockStart(offset)) live_.set(blockOf(offset));
    }

    // Marks every record of the header's chain of leaked records as listed,
    // until the chain ends, loops or leads to something that is no LEAK
    // record (a warning).
    bool readLeakList() {
        static constexpr std::string_view kChain = "the LEAK list";
        std::uint64_t from = 0;
        for (std::uint64_t at = header32(fmt::kHeaderLeakList); at != 0;) {
            if (!leadsOn(kChain, from, at, listed_, "back to a record already read (a loop)")) {
                break;
            }
            std::array<unsigned char, fmt::kLeakNext + 4> head{};
            std::size_t got = 0;
            if (isBlockStart(at) && !readAt(at, head, got)) return false;
            if (got < head.size() || SignatureAt({reinterpret_cast<const char*>(head.data()),
                                                  got}) != BlockSignature::Leak) {
                warnChain(kChain, from, at, "where no LEAK record begins");
                break;
            }
            listed_.set(blockOf(at));
            from = at;
            at = Le32(head.data() + fmt::kLeakNext);
        }
        return true;
    }

    void note(std::string_view text) { AddNote(damage_, text); }

    // What the bitmap says of the `length` bytes of blocks from `offset` on;
    // of blocks past the bitmap's reach it says nothing.
    Allocation allocation(std::uint64_t offset, std::uint64_t length) const {
        const std::uint64_t first = blockOf(offset);
        const std::uint64_t count =
            std::max<std::uint64_t>(1, (length + fmt::kBlockSize - 1) / fmt::kBlockSize);
        const std::uint64_t known =
            first >= fmt::kBitmapBlocks ? 0 : std::min(count, fmt::kBitmapBlocks - first);
        std::uint64_t set = 0;
        for (std::uint64_t b = first; b < first + known; ++b) {
            if ((header_[fmt::kBitmapOffset + b / 8] >> (b % 8) & 1) != 0) ++set;
        }
        if (set != 0 && set != known) return Allocation::Partly;
        if (known < count) return Allocation::Unknown;
        return set == count ? Allocation::Yes : Allocation::No;
    }

    bool isMarked(std::uint64_t offset) const {
        if (offset >= kAddressable) return false;
        const std::uint64_t b = blockOf(offset);
        return live_.test(b) || listed_.test(b) || tables_.test(b);
    }

    // The most bytes the record or table at `at` with `blocks` blocks takes:
    // a count of 0 as 1 block, the whole rest of the file when the count
    // itself lies past it (`knownBlocks` false), at most kMaxRecordBytes and
    // at most to the end of the file.
    std::uint64_t claimedLength(std::uint64_t at, std::uint32_t blocks, bool knownBlocks) const {
        std::uint64_t length = !knownBlocks  ? end_ - at
                               : blocks == 0 ? fmt::kBlockSize
                                             : std::uint64_t{blocks} * fmt::kBlockSize;
        return std::min({length, kMaxRecordBytes, end_ - at});
    }

    // Where, in the `bytes` of the record at `at`, the next record begins: the
    // first block from `from` on that is a live, listed or table start, or
    // for a record that is itself none of those (`trusted` false), any block
    // that begins with a signature; bytes.size() when none does.
    std::size_t nextRecordIn(std::uint64_t at, std::string_view bytes, bool trusted,
                             std::size_t from = fmt::kBlockSize) const {
        for (std::size_t b = from; b < bytes.size(); b += fmt::kBlockSize) {
            if ((!trusted || isMarked(at + b)) &&
                SignatureAt(bytes.substr(b)) != BlockSignature::None) {
                return b;
            }
        }
        return bytes.size();
    }

    // The bytes of the record or table at `at` that has `blocks` blocks, cut
    // where it runs out of the file, past kMaxRecordBytes or into the next
    // record (nextRecordIn). Damage goes to the notes.
    std::string_view span(std::uint64_t at, std::uint32_t blocks, bool knownBlocks, bool trusted) {
        const std::uint64_t claimed =
            std::max<std::uint64_t>(std::uint64_t{blocks} * fmt::kBlockSize, fmt::kBlockSize);
        if (!knownBlocks) {
            note("its block count lies past the end of the file");
        } else if (blocks == 0) {
            note("its block count is 0; read as 1 block");
        }
        if (knownBlocks && claimed > kMaxRecordBytes) {
            note("its " + std::to_string(blocks) +
                 " blocks exceed the 1 MiB a record can hold; read the first 1 MiB");
        }
        if (knownBlocks && std::min(claimed, kMaxRecordBytes) > end_ - at) {
            note("its " + std::to_string(blocks) +
                 " blocks run past the end of the file; read the " + std::to_string(end_ - at) +
                 " bytes there are");
        }
        std::string_view bytes = window_.view(at, claimedLength(at, blocks, knownBlocks));
        const std::size_t next = nextRecordIn(at, bytes, trusted);
        if (next < bytes.size()) {
            note("its " + std::to_string(blocks) + " blocks run into the record at offset " +
                 std::to_string(at + next) + "; read up to there");
            bytes = bytes.substr(0, next);
        }
        return bytes;
    }

    bool isTrusted(std::uint64_t at) const {
        return live_.test(blockOf(at)) || listed_.test(blockOf(at));
    }

    // Reads the record at `at` and hands it to the sink; returns the bytes it
    // takes.
    std::uint64_t readRecord(std::uint64_t at, BlockSignature signature, std::string_view head) {
        damage_.clear();
        const bool knownBlocks = head.size() >= 8;
        const std::uint32_t blocks = knownBlocks ? Le32(BytesOf(head) + fmt::kRecordBlocks) : 0;
        if (signature == BlockSignature::Hash) {
            // A table is skipped whole: nothing in it is a record.
            return span(at, blocks, knownBlocks, isMarked(at)).size();
        }
        Record r;
        r.file = options_.file;
        r.sourceDeleted = options_.sourceDeleted;
        r.offset = at;
        r.blocks = blocks;
        const std::uint64_t b = blockOf(at);
        r.status = live_.test(b)     ? RecordStatus::Live
                   : listed_.test(b) ? RecordStatus::Listed
                                     : RecordStatus::Recovered;
        const std::string_view rec = span(at, blocks, knownBlocks, isTrusted(at));
        if (window_.error().number != 0) return 0;
        r.allocated = allocation(at, rec.size());
        if (signature == BlockSignature::Redirect) {
            r.type = RecordType::Redirect;
            readRedirect(rec, r);
        } else {
            r.type = signature == BlockSignature::Leak ? RecordType::Leak : RecordType::Url;
            DecodeUrlRecord(rec, *layout_, folders_, r, damage_);
        }
        if (outcome_.failure != RecordsOutcome::Failure::None) return 0;
        r.damage = damage_;
        ++outcome_.records;
        spanStart_ = at;
        spanEnd_ = at + rec.size();
        if (!sink_.take(r)) outcome_.stopped = true;
        return rec.size();
    }

    void readRedirect(std::string_view rec, Record& r) {
        DecodeRedirectLocation(rec, r, damage_);
        if (rec.size() < fmt::kRedirectHash + 4) {
            note("it ends before the hash entry of its target");
            return;
        }
        followRedirect(Le32(BytesOf(rec) + fmt::kRedirectHashEntry),
                       Le32(BytesOf(rec) + fmt::kRedirectHash), r);
    }

    static std::string Hex32(std::uint32_t v) {
        char hex[12];
        std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(v));
        return hex;
    }

    // Sets r.redirectTo to the location of the record the hash entry at
    // `entry` leads to, when that entry still holds `hash`; otherwise notes
    // why there is none.
    void followRedirect(std::uint32_t entry, std::uint32_t hash, Record& r) {
        const std::string where = "its target's hash entry offset " + std::to_string(entry);
        if (entry == 0 || (hash & ~fmt::kHashStateBits) == 0) {
            note("it names no target (hash entry offset " + std::to_string(entry) + ", hash " +
                 Hex32(hash) + ")");
            return;
        }
        if (entry < fmt::kDataStart) {
            note(where + " lies in the file's header");
            return;
        }
        if (entry > end_ || end_ - entry < fmt::kHashEntrySize) {
            note(where + " lies " + pastTheEnd());
            return;
        }
        std::array<unsigned char, fmt::kHashEntrySize> e{};
        std::size_t got = 0;
        if (!readAt(entry, e, got)) return;
        if (got < e.size()) {
            note(where + " lies " + pastTheEnd());
            return;
        }
        if (((Le32(e.data()) ^ hash) & ~fmt::kHashStateBits) != 0) {
            note("the hash entry at offset " + std::to_string(entry) + " now holds " +
                 Hex32(Le32(e.data())) + ", not its target's hash " + Hex32(hash) +
                 "; the entry was reused and the target is unknown");
            return;
        }
        const Target& target = resolve(Le32(e.data() + 4));
        if (target.location) {
            r.redirectTo = *target.location;
        } else {
            note(target.why);
        }
    }

    // What a REDR record's target resolves to: the target's location as the
    // walk reads it, or why it has none.
    struct Target {
        std::optional<std::string> location;
        std::string why;
    };

    // The target record at `offset`, read once however many REDR records
    // lead to it. It is read only as far as its location's NUL or as far as
    // the walk would read it (span), in pieces that double, so that targets
    // together read at most a few times the file: the stretches the walk
    // gives records never overlap, only a recovered record's may lie inside
    // a live one's.
    const Target& resolve(std::uint32_t offset) {
        const auto [found, fresh] = targets_.try_emplace(offset);
        Target& t = found->second;
        if (!fresh) return t;
        const std::string it = "its target at offset " + std::to_string(offset);
        if (offset >= end_) {
            t.why = "its target's offset " + std::to_string(offset) + " lies " + pastTheEnd();
            return t;
        }
        std::vector<unsigned char>& buf = target_;
        buf.resize(fmt::kBlockSize);
        std::size_t got = 0;
        if (!isBlockStart(offset) || !readAt(offset, buf, got)) {
            t.why = it + " is no record";
            return t;
        }
        buf.resize(got);
        const BlockSignature signature =
            SignatureAt({reinterpret_cast<const char*>(buf.data()), got});
        if (got < 8 || signature == BlockSignature::None || signature == BlockSignature::Hash) {
            t.why = it + " is no URL, REDR or LEAK record";
            return t;
        }
        std::uint64_t locationAt = fmt::kRedirectLocation;
        if (signature != BlockSignature::Redirect) {
            const fmt::UrlLayout& l =
                signature == BlockSignature::Leak ? fmt::kLeakLayout : *layout_;
            const std::uint32_t stored =
                got >= l.locationOffset + 4 ? Le32(buf.data() + l.locationOffset) : 0;
            if (stored == 0 || (signature == BlockSignature::Leak && stored == fmt::kLeakUnset)) {
                t.why = it + " has no location";
                return t;
            }
            locationAt = stored;
        }
        std::uint64_t length = claimedLength(offset, Le32(buf.data() + fmt::kRecordBlocks), true);
        const bool trusted = isTrusted(offset);
        std::size_t checked = fmt::kBlockSize;  // blocks before this hold no other record
        for (;;) {
            const std::string_view bytes(reinterpret_cast<const char*>(buf.data()), buf.size());
            const std::size_t next = nextRecordIn(offset, bytes, trusted, checked);
            checked = buf.size();
            if (next < buf.size()) length = next;
            const std::string_view rec =
                bytes.substr(0, std::min<std::uint64_t>(length, buf.size()));
            if (locationAt < rec.size()) {
                const std::string_view rest = rec.substr(locationAt);
                const auto nul = rest.find('\0');
                if (nul != std::string_view::npos || rec.size() == length) {
                    t.location = std::string(rest.substr(0, nul));
                    return t;
                }
            } else if (rec.size() == length) {
                t.why = it + " has its location offset " + std::to_string(locationAt) +
                        " outside its " + std::to_string(length) + " bytes";
                return t;
            }
            const std::size_t have = buf.size();
            const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(length, 2 * have));
            buf.resize(want);
            if (!readAt(offset + have, {buf.data() + have, want - have}, got)) {
                t.why = it + " could not be read";
                return t;
            }
            buf.resize(have + got);
            if (got < want - have) length = buf.size();  // the file shrank under the read
        }
    }

    ByteSource& source_;
    RecordSink& sink_;
    const RecordsOptions& options_;
    RowSink* rows_;
    std::uint64_t end_;
    ForwardWindow window_;
    std::uint64_t blocks_;
    BlockBits live_, listed_, tables_;
    ScanTurns turns_;
    std::unique_ptr<ProgressiveScan> scan_;
    bool recordsDone_ = false;  // the records have ended; the rows may go on
    RecordsOutcome outcome_;
    const fmt::UrlLayout* layout_ = nullptr;
    std::vector<unsigned char> header_;
    std::vector<std::string_view> folders_;
    std::string damage_;
    std::vector<unsigned char> target_;
    // By target offset; their locations stay put while records point at them.
    std::unordered_map<std::uint64_t, Target> targets_;
    // The blocks of the last record delivered: raw entries there are part of it.
    std::uint64_t spanStart_ = 0, spanEnd_ = 0;
    std::uint64_t fragmentEnd_ = 0;  // where the text of the last fragment ends
};

bool ScanTurns::take(const ScanRow& row) {
    if (rows_ && !rows_->take(row)) return false;
    reader_.fragment(row.position, row.bytes);
    return true;
}

void AppendEscaped(std::string& out, std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F && c != '\\' && c != '"') {
            out += c;
        } else if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else {
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 0xF];
        }
    }
}

}  // namespace

std::string RecordsOutcome::failureText() const {
    switch (failure) {
        case Failure::None:
            break;
        case Failure::Unreadable:
            return error.description;
        case Failure::NotCacheFile: {
            std::string text = "not an MSIE cache file (signature \"";
            AppendEscaped(text, signature);
            return text + "\")";
        }
        case Failure::HeaderCut:
            return "not readable as an index file (header cut at " + std::to_string(cutAt) +
                   " bytes)";
        case Failure::NotDatabase:
            return "not an ESE database";
        case Failure::DamagedDatabase:
            return "cannot read the ESE database: " + reason;
        case Failure::NotInThisBuild:
            return "an ESE database (WebCache): WebCache reading is not in this build";
    }
    return {};
}

std::vector<std::string> RecordsOutcome::fileNotes(std::string_view path) const {
    std::vector<std::string> lines;
    for (const std::string& warning : warnings) {
        lines.push_back("Warning: " + std::string(path) + ": " + warning);
    }
    if (sizeChange) {
        lines.push_back(std::string(path) +
                        " changed size while being read: " + std::to_string(sizeChange->before) +
                        " -> " + std::to_string(sizeChange->after) + " bytes");
    }
    return lines;
}

RecordsOutcome ReadRecords(ByteSource& source, RecordSink& sink, const RecordsOptions& options) {
    const RecordsOutcome outcome = Reader(source, sink, options).run();
    sink.finish(outcome);
    return outcome;
}

IndexFileRead ReadIndexFile(ByteSource& source, RowSink& rows, RecordSink& records,
                            const RecordsOptions& options) {
    Reader reader(source, records, options, &rows);
    IndexFileRead read;
    read.records = reader.run();
    read.rows = reader.scanOutcome();
    rows.finish(read.rows);
    records.finish(read.records);
    return read;
}

RecordsOutcome ReadRecordsFile(const std::string& path, RecordSink& sink, RecordsOptions options) {
    return ReadRecordsFileWith({&kIndexFileReader, 1}, path, sink, options);
}

}  // namespace tessaly
