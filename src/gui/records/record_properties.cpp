/*
 * Builds the record properties, raw entry and sources read dialogs. Each is a modeless QDialog
 * that deletes itself on close and is returned already shown. Record properties puts a fields
 * table and the stored headers on one tab. A record naming a file beside its source also gets a
 * cookies tab or a cached file tab with a preview. Raw entry shows the record's bytes as a hex
 * dump with the location's span marked in both columns, and sources read lists each source's
 * counts, outcome and digests.
 */
#include "gui/records/record_properties.h"

#include <QBuffer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QVBoxLayout>

#include "core/cache/record_files.h"
#include "core/records/raw_entry.h"
#include "core/records/record_list.h"
#include "core/records/record_properties.h"
#include "core/ui/texts.h"
#include "gui/background_work.h"
#include "gui/ui_text.h"

namespace tessaly {

namespace {

QDialog* NewDialog(QWidget* parent, const char* name, const QString& title) {
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(name);
    // The dialog and its children are freed when it closes, so callers must not use the returned
    // pointer after that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    return dialog;
}

void FinishDialog(QDialog& dialog, QVBoxLayout& layout, int width, int height) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    // Close has the rejected role, so both the button and Esc close, and therefore delete, the
    // dialog.
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::close);
    layout.addWidget(buttons);
    dialog.resize(width, height);
    // show() rather than exec(): the dialog is modeless and this returns at once.
    dialog.show();
}

// A table of fields and their values, each value on one line.
QTableWidget* NewPropertyTable(QWidget* parent, const char* name,
                               const std::vector<PropertyRow>& rows) {
    // Two columns: the field's name and its value.
    auto* table = new QTableWidget(static_cast<int>(rows.size()), 2, parent);
    table->setObjectName(name);
    table->setHorizontalHeaderLabels({UiText(texts::kFieldHeader), UiText(texts::kValueHeader)});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setStretchLastSection(true);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i);
        table->setItem(row, 0, new QTableWidgetItem(UiText(rows[i].name)));
        // The headers get the box below; here they keep to one line.
        QString shown = rows[i].present ? UiText(rows[i].value) : UiText(texts::kNoValue);
        // Line breaks become visible escapes, so a value "a\r\nb" shows on one row as a\r\nb.
        shown.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
        shown.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        auto* value = new QTableWidgetItem(shown);
        value->setToolTip(shown);  // whole where a long URL runs past the column
        table->setItem(row, 1, value);
    }
    table->resizeColumnToContents(0);
    // Values wrap between words, each row as high as its value at the
    // column's width.
    table->setWordWrap(true);
    table->setTextElideMode(Qt::ElideNone);
    // Row heights depend on the width of the value column, so they are recomputed whenever a
    // column is resized.
    QObject::connect(table->horizontalHeader(), &QHeaderView::sectionResized, table,
                     [table] { table->resizeRowsToContents(); });
    return table;
}

QLabel* NewNote(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);  // a file's name or damage is never markup
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// A cookie record's cookie file: its cookies, or why they cannot be shown,
// and what is wrong with the file.
QWidget* CookiesPage(QWidget* parent, FilesBeside& beside, const Record& record,
                     std::optional<std::int64_t> zoneShown) {
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    const RecordCookies read = ReadRecordCookies(beside, record);
    // An empty shown name means no cookie file is shown; any problem text follows after a colon.
    QString title = read.shown.empty() ? UiText(texts::kNoCookieFile)
                                       : UiText(texts::kCookiesIn) + PathText(read.shown);
    if (!read.problem.empty()) title += QStringLiteral(": ") + PathText(read.problem);
    layout->addWidget(NewNote(page, "lblRecordCookieFile", title));

    const auto names = CookieColumnNames(zoneShown);
    auto* table = new QTableWidget(static_cast<int>(read.file.cookies.size()),
                                   static_cast<int>(names.size()), page);
    table->setObjectName("tblRecordCookies");
    QStringList headers;
    for (const std::string& name : names) headers << UiText(name);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One row per cookie, with cells in the order CookieColumnNames gives for the same zone.
    for (std::size_t i = 0; i < read.file.cookies.size(); ++i) {
        const auto cells = CookieCells(read.file.cookies[i], zoneShown);
        for (std::size_t c = 0; c < cells.size(); ++c) {
            table->setItem(static_cast<int>(i), static_cast<int>(c),
                           new QTableWidgetItem(UiText(cells[c])));
        }
    }
    table->resizeColumnsToContents();
    layout->addWidget(table, 1);

    // The file's notes are joined one per line, and the label is hidden when there are none.
    QString notes;
    for (const std::string& note : read.file.notes) {
        if (!notes.isEmpty()) notes += QLatin1Char('\n');
        notes += UiText(note);
    }
    auto* damage = NewNote(page, "lblRecordCookieNotes", notes);
    damage->setVisible(!notes.isEmpty());
    layout->addWidget(damage);
    return page;
}

// A cached file's bytes as text for the preview: UTF-8 where it is, NUL
// bytes shown as dots.
QString PreviewText(const std::string& head) {
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Default);
    // With the Default flag, invalid UTF-8 sequences decode to replacement characters instead of
    // failing the preview.
    QString text = decode(QByteArrayView(head.data(), static_cast<qsizetype>(head.size())));
    // For example, the bytes a, NUL, b show as "a.b".
    text.replace(QChar(u'\0'), QLatin1Char('.'));
    return text;
}

// A cache record's cached file: where it is or why it is missing, its size,
// SHA-256 and types (a mismatch marked), and a preview.
QWidget* CachedFilePage(QWidget* parent, FilesBeside& beside, const Record& record,
                        Sha256Maker& hasher) {
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    const RecordCachedFile checked = CheckRecordCachedFile(beside, record, hasher);
    const CachedFile& file = checked.file;
    QTableWidget* table = NewPropertyTable(page, "tblCachedFile", CachedFileProperties(file));
    if (file.verdict == TypeVerdict::Mismatch) {
        for (int row = 0; row < table->rowCount(); ++row) {
            // The row is found by its field name's exact text. If CachedFileProperties names it
            // otherwise, nothing is tinted.
            if (table->item(row, 0)->text() == QStringLiteral("Type check")) {
                table->item(row, 1)->setBackground(QColor(255, 190, 170));
            }
        }
    }
    layout->addWidget(table, 1);

    QString why;
    switch (PreviewKindOf(file)) {
        case PreviewKind::Image: {
            // An image larger than kPreviewBytes is not decoded; only the reason is shown.
            if (file.size > kPreviewBytes) {
                why = UiText(texts::kNoPreviewTooLarge);
                break;
            }
            // The buffer reads bytes in place; both live until the end of this case, past reader's
            // use.
            QByteArray bytes(checked.head.data(), static_cast<qsizetype>(checked.head.size()));
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            constexpr int kBox = 360;
            if (const QSize size = reader.size();
                size.isValid() && (size.width() > kBox || size.height() > kBox)) {
                // Only images over the box are scaled, keeping their aspect: 1440×720 becomes
                // 360×180, while 200×100 keeps its size.
                reader.setScaledSize(size.scaled(kBox, kBox, Qt::KeepAspectRatio));
            }
            // A drawing of SVG holds scripts and links: never drawn, whatever the type said.
            const QByteArray format = reader.format().toLower();
            // QImageReader detects the format from the bytes, so a null image here, whether
            // refused or undecodable, falls to the undecoded note.
            const QImage image = format == "svg" || format == "svgz" ? QImage() : reader.read();
            if (image.isNull()) {
                why = UiText(texts::kNoPreviewUndecoded);
                break;
            }
            layout->addWidget(new QLabel(UiText(texts::kPreview), page));
            auto* shown = new QLabel(page);
            shown->setObjectName("lblPreviewImage");
            shown->setPixmap(QPixmap::fromImage(image));
            layout->addWidget(shown, 2);
            break;
        }
        case PreviewKind::Text: {
            // The label says "first part" when the file is larger than kPreviewBytes.
            layout->addWidget(new QLabel(UiText(file.size > kPreviewBytes ? texts::kPreviewFirstPart
                                                                          : texts::kPreviewAsText),
                                         page));
            auto* text = new QPlainTextEdit(page);  // plain text: nothing is rendered or run
            text->setObjectName("txtPreview");
            text->setReadOnly(true);
            text->setLineWrapMode(QPlainTextEdit::NoWrap);
            text->setPlainText(PreviewText(checked.head));
            layout->addWidget(text, 2);
            break;
        }
        case PreviewKind::None:
            // A found file with no preview kind is of a type that is not previewed; otherwise the
            // file was not found.
            why = UiText(file.state == CachedFile::State::Found ? texts::kNoPreviewOfType
                                                                : texts::kNoPreviewNotFound);
            break;
    }
    // why is set only by branches that drew no preview, and the note gives that reason.
    if (!why.isEmpty())
        layout->addWidget(NewNote(page, "lblNoPreview", UiText(texts::kNoPreview) + why));
    return page;
}

}  // namespace

QDialog* ShowRecordProperties(QWidget* parent, const Record& record,
                              std::optional<std::int64_t> zoneShown, FilesBeside& beside,
                              Sha256Maker& hasher) {
    QDialog* dialog =
        NewDialog(parent, "dlgRecordProperties", UiText(texts::kRecordPropertiesTitle));
    auto* layout = new QVBoxLayout(dialog);
    auto* tabs = new QTabWidget(dialog);
    tabs->setObjectName("tabRecordProperties");
    layout->addWidget(tabs, 1);
    auto* fields = new QWidget(tabs);
    auto* fieldsLayout = new QVBoxLayout(fields);
    tabs->addTab(fields, UiText(texts::kFieldsTab));

    fieldsLayout->addWidget(
        NewPropertyTable(fields, "tblRecordFields", RecordProperties(record, zoneShown)), 2);

    fieldsLayout->addWidget(new QLabel(UiText(texts::kStoredHeaders), fields));
    auto* headers = new QPlainTextEdit(fields);
    headers->setObjectName("txtRecordHeaders");
    headers->setReadOnly(true);
    headers->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Stored headers are decoded with the record's encoding; a record without headers shows the
    // no-value text.
    headers->setPlainText(record.headers ? RecordText(record.encoding, *record.headers)
                                         : UiText(texts::kNoValue));
    fieldsLayout->addWidget(headers, 1);

    // A database row's files lie elsewhere than beside the database.
    const bool namesFile = !record.table && record.cacheFile && !record.cacheFile->empty();
    if (namesFile && record.kind == RecordKind::Cookie) {
        tabs->addTab(CookiesPage(tabs, beside, record, zoneShown), UiText(texts::kCookiesTab));
    } else if (namesFile) {
        tabs->addTab(CachedFilePage(tabs, beside, record, hasher), UiText(texts::kCachedFileTab));
    }
    FinishDialog(*dialog, *layout, 720, 600);
    return dialog;
}

QDialog* ShowRawRecord(QWidget* parent, const Record& record, std::string_view bytes) {
    QDialog* dialog = NewDialog(parent, "dlgRawEntry",
                                UiText(texts::kRawEntryTitle) + UiText(OffsetText(record.offset)));
    auto* layout = new QVBoxLayout(dialog);
    auto* view = new QPlainTextEdit(dialog);
    view->setObjectName("txtRawEntry");
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QString text;
    // Each line holds kHexBytesPerLine bytes and starts at record.offset plus its own start, so
    // line n's address is record.offset + n·kHexBytesPerLine.
    for (std::size_t at = 0; at < bytes.size(); at += kHexBytesPerLine) {
        if (at != 0) text += QLatin1Char('\n');
        text += QString::fromLatin1(HexDumpLine(bytes.substr(at), record.offset + at));
    }
    view->setPlainText(text);

    // The location's bytes marked in both columns, line by line.
    QList<QTextEdit::ExtraSelection> marks;
    const auto span = LocationSpan(bytes, record);
    QTextCharFormat marked;
    marked.setBackground(QColor(255, 230, 140));
    marked.setProperty(QTextFormat::FullWidthSelection, false);
    // Walks the span [first, second) one line at a time; without a span the loop never runs.
    for (std::size_t at = span ? span->first : 0; span && at < span->second;) {
        const std::size_t line = at / kHexBytesPerLine;
        const std::size_t first = at % kHexBytesPerLine;
        const std::size_t end = std::min(kHexBytesPerLine, first + (span->second - at));
        const QTextBlock block = view->document()->findBlockByNumber(static_cast<int>(line));
        // A hex byte takes two characters, so that mark ends at the last byte's column + 2; a text
        // byte takes one, so + 1.
        for (const auto& [from, to] : {std::pair{HexColumnOf(first), HexColumnOf(end - 1) + 2},
                                       std::pair{TextColumnOf(first), TextColumnOf(end - 1) + 1}}) {
            QTextCursor cursor(block);
            cursor.setPosition(block.position() + static_cast<int>(from));
            cursor.setPosition(block.position() + static_cast<int>(to), QTextCursor::KeepAnchor);
            marks.append({cursor, marked});
        }
        // Moves at to the start of the next line, or to the span's end.
        at += end - first;
    }
    view->setExtraSelections(marks);
    // Puts the cursor on the span's first line so the view scrolls to it.
    if (span) {
        QTextCursor cursor(
            view->document()->findBlockByNumber(static_cast<int>(span->first / kHexBytesPerLine)));
        view->setTextCursor(cursor);
        view->ensureCursorVisible();
    }
    layout->addWidget(view, 1);
    // The width fits the text column's end plus four 'M' widths, then adds 48 pixels.
    const int width = view->fontMetrics().horizontalAdvance(
                          QString(static_cast<int>(TextColumnOf(kHexBytesPerLine)) + 4, 'M')) +
                      48;
    FinishDialog(*dialog, *layout, width, 480);
    return dialog;
}

QDialog* ShowSourcesRead(QWidget* parent, const std::vector<SourceOutcome>& sources) {
    QDialog* dialog = NewDialog(parent, "dlgSourcesRead", UiText(texts::kSourcesTitle));
    auto* layout = new QVBoxLayout(dialog);
    // The column count comes from the header list, and the loop below reads that many entries of
    // cells.
    constexpr int kColumns = static_cast<int>(std::size(texts::kSourcesHeaders));
    auto* table = new QTableWidget(static_cast<int>(sources.size()), kColumns, dialog);
    table->setObjectName("tblSourcesRead");
    QStringList headers;
    for (std::string_view header : texts::kSourcesHeaders) headers << UiText(header);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const SourceOutcome& source = sources[i];
        const SourceRead& read = source.read;
        QString notes;
        for (const std::string& note : source.notes)
            notes += (notes.isEmpty() ? QString() : QStringLiteral("\n")) + PathText(note);
        const std::optional<Provenance>& proven = read.provenance;
        // A stopped source shows the stopped text instead of its outcome, and the digest cells
        // stay empty when there is no provenance.
        const QString cells[] = {
            PathText(read.name),
            read.deleted ? UiText(texts::kYes) : QString(),
            QString::number(read.size),
            QString::number(read.records),
            QString::number(source.damaged),
            QString::number(source.notes.size()),
            source.stopped ? UiText(texts::kSourceStopped) : PathText(read.outcome),
            proven ? QString::fromStdString(proven->digests.md5) : QString(),
            proven ? QString::fromStdString(proven->digests.sha256) : QString()};
        for (int column = 0; column < kColumns; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            // Column 5 holds the notes count, so its tooltip lists the notes themselves.
            if (column == 5 && !notes.isEmpty()) item->setToolTip(notes);
            table->setItem(static_cast<int>(i), column, item);
        }
    }
    table->resizeColumnsToContents();
    layout->addWidget(table, 1);
    FinishDialog(*dialog, *layout, 900, 420);
    return dialog;
}

}  // namespace tessaly
