#pragma once

// The ESE library reads through a ByteSource: a file, a buffer, later a file
// inside a disk image. Nothing is ever written through it.

#include <libesedb.h>

#include <string>

#include "platform/byte_source.h"

namespace tessaly::webcache {

// A libbfio handle whose reads go to `source`, which must outlive it. It
// refuses to open for writing. A read error of the source is kept in
// `readError` (which must outlive the handle and its clones), so that the
// system's reason can be told rather than the library's.
libbfio_handle_t* NewSourceHandle(ByteSource& source, SourceError& readError);

// Frees a handle made by NewSourceHandle (nullptr is fine).
void FreeSourceHandle(libbfio_handle_t* handle);

// The text of a libesedb error and everything that led to it, one message a
// line (as libesedb_error_backtrace_sprint writes it); frees the error.
std::string TakeErrorText(libesedb_error_t*& error);

}  // namespace tessaly::webcache
