#pragma once

#include <functional>
#include <iosfwd>
#include <span>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

// How tessaly-cli writes what it found to its standard output.
namespace tessaly::cli {

// Marks `out` as writing to a terminal (`utf8`: one whose locale is UTF-8).
void MarkTerminal(std::ostream& out, bool utf8);
// Marks `err` as carrying messages, one a line, into a file or a pipe.
void MarkMessages(std::ostream& err);

// `text` taken from the evidence or the command line (a file name, an entry)
// as it is written to `out`: on a terminal with everything that could steer
// the terminal escaped (EscapeForTerminal), line breaks included; into the
// messages' file or pipe with its line breaks escaped (EscapeLineBreaks), so
// that a message stays one line; elsewhere byte for byte. `scratch` holds
// the escaped text when one is made.
std::string_view Shown(std::ostream& out, std::string_view text, std::string& scratch);
std::string Shown(std::ostream& out, std::string_view text);

// True when `out` was marked as writing to a terminal.
bool IsTerminal(std::ostream& out);

// What is written through it goes to `out` as Shown would write it, except
// that line breaks and tabs stay as they are: for output made of whole lines
// of fields (the records' formats) shown on a terminal. Every piece written
// must end between two characters, as a writer's whole records do.
class TerminalLines final : public std::streambuf {
  public:
    explicit TerminalLines(std::ostream& out) : out_(out) {}

  protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int_type overflow(int_type ch) override;
    int sync() override;

  private:
    std::ostream& out_;
    std::string scratch_;
};

// Says on `err` that the walk could not list `folder`:
// "Error: cannot list FOLDER: REASON".
void SayNotListed(std::ostream& err, const std::string& folder, const SystemError& reason);

// True when `out` writes into a regular file (a shell's ">" or ">>").
bool WritesToRegularFile(std::ostream& out);

// The refusal when `out` writes into one of the files `readFrom` (a shell's
// ">>" onto the evidence); empty otherwise.
std::string OutputConflict(std::ostream& out, std::span<const std::string> readFrom);

// How WriteOutput ended.
enum class Written {
    Done,
    NothingKept,  // `produce` said so: nothing was written, a file named stays as it was
    Failed,       // the output could not be written (said on `err`, or for the caller to say)
};

// Writes what `produce` writes onto standard output `out`, or with a
// non-empty `outPath` into that file, replaced only once complete (the
// "writing OUT" work for the out-of-memory message). The output is never
// one of `readFrom`: that is refused before anything is written ("Error:
// cannot write standard output: REASON", "Error: cannot write OUT:
// REASON"). `produce` returns false when nothing is to be kept.
Written WriteOutput(std::ostream& out, std::ostream& err, const std::string& outPath,
                    const std::vector<std::string>& readFrom,
                    const std::function<bool(std::ostream&)>& produce);

}  // namespace tessaly::cli
