/*
 * Stores on each stream, in an iword slot of its own storage, a mark of where it writes: an ASCII
 * or UTF-8 terminal, a file or pipe of messages, or nothing. Shown escapes text taken from the
 * evidence according to that mark, and TerminalLines does the same for whole-line output while
 * letting line breaks and tabs through. The rest guards the output: fstat tells whether standard
 * output is a regular file and whether it is one of the files being read, and WriteOutput writes
 * either to standard output or atomically to a named file.
 */
#include "cli/output.h"

#include <sys/stat.h>

#include <algorithm>
#include <ios>
#include <optional>
#include <ostream>

#include "cli/doing.h"
#include "core/io/terminal_text.h"
#include "platform/fd_stream.h"
#include "platform/safe_save.h"

namespace tessaly::cli {

namespace {

// The slot of a stream's own storage that tells where it writes: 0 into a
// file or a pipe, else one of the marks below.
int TerminalSlot() {
    // xalloc hands out a new index on each call; the static makes every stream use the same one.
    static const int slot = std::ios_base::xalloc();
    return slot;
}

// All three differ from 0, the value iword holds on a stream never marked, which Shown treats as
// writing byte for byte.
constexpr long kAsciiTerminal = 1;
constexpr long kUtf8Terminal = 2;
constexpr long kMessageLines = 3;

}  // namespace

void MarkTerminal(std::ostream& out, bool utf8) {
    out.iword(TerminalSlot()) = utf8 ? kUtf8Terminal : kAsciiTerminal;
}

void MarkMessages(std::ostream& err) { err.iword(TerminalSlot()) = kMessageLines; }

std::string_view Shown(std::ostream& out, std::string_view text, std::string& scratch) {
    switch (out.iword(TerminalSlot())) {
        case kAsciiTerminal:
        case kUtf8Terminal:
            scratch = EscapeForTerminal(text, out.iword(TerminalSlot()) == kUtf8Terminal);
            // The view points into `scratch` and stays valid only until `scratch` is next changed.
            return scratch;
        case kMessageLines:
            scratch = EscapeLineBreaks(text);
            return scratch;
        default:
            return text;
    }
}

std::string Shown(std::ostream& out, std::string_view text) {
    std::string scratch;
    // Copies the text, so the result does not depend on a local scratch.
    return std::string(Shown(out, text, scratch));
}

bool IsTerminal(std::ostream& out) {
    const long mark = out.iword(TerminalSlot());
    return mark == kAsciiTerminal || mark == kUtf8Terminal;
}

std::streamsize TerminalLines::xsputn(const char* s, std::streamsize n) {
    std::string_view text(s, static_cast<std::size_t>(n));
    while (!text.empty()) {
        // With no break left, find_first_of gives npos and cut becomes the whole length. For
        // "a\tb\n", "a" is escaped, the tab is written as is, then "b", then the newline, and the
        // loop ends with the text empty.
        const std::size_t cut = std::min(text.find_first_of("\n\t"), text.size());
        out_ << Shown(out_, text.substr(0, cut), scratch_);
        if (cut == text.size()) break;
        out_.put(text[cut]);
        text.remove_prefix(cut + 1);
    }
    // Reporting 0 on a failed stream makes the ostream writing through this buffer set its own
    // error state.
    return out_ ? n : 0;
}

TerminalLines::int_type TerminalLines::overflow(int_type ch) {
    // overflow(eof) is only a flush request; not_eof reports success without writing anything.
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    const char c = traits_type::to_char_type(ch);
    return xsputn(&c, 1) == 1 ? ch : traits_type::eof();
}

int TerminalLines::sync() { return out_.flush() ? 0 : -1; }

void SayNotListed(std::ostream& err, const std::string& folder, const SystemError& reason) {
    err << "Error: cannot list " << Shown(err, folder) << ": " << reason.description << "\n";
}

namespace {

// The status of the file `out` writes into, when it writes into one.
bool OutputStatus(std::ostream& out, struct stat& info) {
    const auto* buf = dynamic_cast<const FdStreamBuf*>(out.rdbuf());
    // Only streams backed by an FdStreamBuf are checked; a failed fstat, a pipe or a terminal
    // gives false.
    return buf != nullptr && ::fstat(buf->fd(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

bool WritesToRegularFile(std::ostream& out) {
    struct stat info {};
    return OutputStatus(out, info);
}

std::string OutputConflict(std::ostream& out, std::span<const std::string> readFrom) {
    struct stat info {};
    if (!OutputStatus(out, info)) return {};
    // Not null here, since OutputStatus has just succeeded with the same buffer.
    const auto* buf = dynamic_cast<const FdStreamBuf*>(out.rdbuf());
    const std::optional<FileIdentity> output = IdentityOfDescriptor(buf->fd());
    // When the descriptor's identity cannot be found, no conflict is reported.
    return output ? ReadFileConflict(*output, readFrom) : std::string();
}

Written WriteOutput(std::ostream& out, std::ostream& err, const std::string& outPath,
                    const std::vector<std::string>& readFrom,
                    const std::function<bool(std::ostream&)>& produce) {
    if (outPath.empty()) {
        // The conflict is checked before produce runs, so nothing reaches a file that is also
        // being read.
        if (const std::string conflict = OutputConflict(out, readFrom); !conflict.empty()) {
            err << "Error: cannot write standard output: " << Shown(err, conflict) << "\n";
            return Written::Failed;
        }
        if (!produce(out)) return Written::NothingKept;
        out.flush();
        // A failed flush or write leaves the stream in a failed state; the caller says why.
        return out ? Written::Done : Written::Failed;  // the caller says why
    }
    struct NothingKept {};
    SaveResult saved;
    try {
        const Doing doing("writing " + outPath);
        saved = SaveAtomically(outPath,
                               [&](std::ostream& to) {
                                   // Throwing the local type abandons the save from inside
                                   // produce; it is caught right below and turned into
                                   // NothingKept.
                                   if (!produce(to)) throw NothingKept{};
                               },
                               {.readFrom = readFrom});
    } catch (const NothingKept&) {
        return Written::NothingKept;
    }
    if (!saved.ok) {
        // Both the path and the reason are escaped for err, since either can carry evidence bytes.
        err << "Error: cannot write " << Shown(err, outPath) << ": " << Shown(err, saved.reason)
            << "\n";
        return Written::Failed;
    }
    return Written::Done;
}

}  // namespace tessaly::cli
