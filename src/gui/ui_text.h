#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "core/records/record.h"

namespace tessaly {

// How a native path and an entry's bytes read on screen.
QString PathText(const std::string& nativePath);
QString EntryText(std::string_view entryBytes);
// A text of the program's own (a caption, a message), which is UTF-8.
QString UiText(std::string_view utf8);
// A record's text: an index file's bytes as EntryText, a database row's
// UTF-8 as it is.
QString RecordText(TextEncoding encoding, std::string_view text);

}  // namespace tessaly
