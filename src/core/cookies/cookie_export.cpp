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
        PathValue(row.file),
        NumberValue(c.offset),
        StoredValue(c.name),
        StoredValue(c.value),
        StoredValue(c.host),
        StoredValue(c.path),
        NumberValue(c.flags),
        c.flags ? WordValue(flagNames) : RecordField{},
        TimeValue(c.expiry),
        TimeValue(c.creation),
        alone ? RecordField{} : WordValue(NamingName(row.naming)),
        alone ? RecordField{} : PathValue(row.indexFile),
        NumberValue(row.recordOffset),
        row.recordStatus ? WordValue(StatusName(*row.recordStatus)) : RecordField{},
        named ? StoredValue(row.user) : RecordField{},
        c.damage.empty() ? RecordField{} : WordValue(c.damage),
    };
}

CookieWriter::CookieWriter(const RecordExportFormat& format, std::ostream& out,
                           std::string_view source, const RecordExportOptions& options)
    : rows_(format.makeRows(out, kCookieTable, source, options)) {}

void CookieWriter::write(const CookieRow& row) {
    const auto fields = CookieFields(row, flagNames_);
    const Cookie& c = *row.cookie;
    bodyName_.clear();
    bodyName_.append(c.name.value_or("")).append(" at ");
    bodyName_.append(c.host.value_or("")).append(c.path.value_or(""));
    const RecordField name = StoredValue(bodyName_);
    BodyEntry body;
    body.what = "cookie";
    body.name = &name;
    body.file = row.file;
    body.offset = c.offset;
    body.created = &c.creation;
    rows_->write(fields, body);
}

}  // namespace tessaly
