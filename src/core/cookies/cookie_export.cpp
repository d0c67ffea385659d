#include "core/cookies/cookie_export.h"

namespace tessaly {

std::array<RecordField, kCookieFieldNames.size()> CookieFields(const CookieRow& row,
                                                               std::string& flagNames) {
    const Cookie& c = *row.cookie;
    flagNames.clear();
    if (c.flags) AppendCookieFlagNames(flagNames, *c.flags);
    const bool alone = row.naming == CookieRow::Naming::Alone;
    const bool named = row.naming == CookieRow::Naming::Named;
    return {
        FieldOfPath(row.file),
        FieldOfNumber(c.offset),
        FieldOfText(c.name, TextEncoding::Cp1252),
        FieldOfText(c.value, TextEncoding::Cp1252),
        FieldOfText(c.host, TextEncoding::Cp1252),
        FieldOfText(c.path, TextEncoding::Cp1252),
        FieldOfNumber(c.flags),
        c.flags ? FieldOfWord(flagNames) : RecordField{},
        FieldOfTime(c.expiry),
        FieldOfTime(c.creation),
        alone ? RecordField{} : FieldOfWord(NamingName(row.naming)),
        alone ? RecordField{} : FieldOfPath(row.indexFile),
        FieldOfNumber(row.recordOffset),
        row.recordStatus ? FieldOfWord(StatusName(*row.recordStatus)) : RecordField{},
        named ? FieldOfText(row.user, TextEncoding::Cp1252) : RecordField{},
        c.damage.empty() ? RecordField{} : FieldOfWord(c.damage),
    };
}

CookieWriter::CookieWriter(const RecordExportFormat& format, std::ostream& out,
                           std::string_view source, const RecordExportOptions& options)
    : table_(MakeTableWriter(format.name, out, kCookieFieldNames, "cookies", source, options)),
      body_(table_ ? nullptr : MakeBodyWriter(out)) {}

void CookieWriter::begin() {
    if (table_) table_->begin();
}

void CookieWriter::end() {
    if (table_) {
        table_->end();
    } else {
        body_->end();
    }
}

void CookieWriter::write(const CookieRow& row) {
    if (table_) {
        table_->row(CookieFields(row, flagNames_));
        return;
    }
    const Cookie& c = *row.cookie;
    bodyName_.clear();
    bodyName_.append(c.name.value_or("")).append(" at ");
    bodyName_.append(c.host.value_or("")).append(c.path.value_or(""));
    const RecordField name = FieldOfText(bodyName_, TextEncoding::Cp1252);
    BodyEntry body;
    body.what = "cookie";
    body.name = &name;
    body.file = row.file;
    body.offset = c.offset;
    body.created = &c.creation;
    body_->line(body);
}

}  // namespace tessaly
