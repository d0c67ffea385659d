/*
 * Turns the kinds of byte strings the program handles into QString for display: native paths
 * through Qt's file-name decoding, entry bytes as Windows-1252, the program's own UTF-8 texts, and
 * record texts according to their encoding.
 */
#include "gui/ui_text.h"

#include <QFile>

#include "core/extract/codepage.h"
#include "core/extract/contents_rows.h"

namespace tessaly {

QString PathText(const std::string& nativePath) {
    // fromRawData does not copy the bytes, but decodeName builds a new QString, so nothing refers
    // to nativePath after the call.
    return QFile::decodeName(
        QByteArray::fromRawData(nativePath.data(), static_cast<qsizetype>(nativePath.size())));
}

QString EntryText(std::string_view entryBytes) {
    return QString::fromStdString(Cp1252ToUtf8(UpToNul(entryBytes)));
}

QString UiText(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QString RecordText(TextEncoding encoding, std::string_view text) {
    return encoding == TextEncoding::Utf8 ? UiText(text) : EntryText(text);
}

}  // namespace tessaly
