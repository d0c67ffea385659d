#include "gui/records/record_properties.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextBlock>
#include <QVBoxLayout>

#include "core/records/raw_entry.h"
#include "core/records/record_list.h"
#include "core/records/record_properties.h"
#include "core/ui/texts.h"
#include "gui/ui_text.h"

namespace tessaly {

namespace {

QDialog* NewDialog(QWidget* parent, const char* name, const QString& title) {
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(name);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    return dialog;
}

void FinishDialog(QDialog& dialog, QVBoxLayout& layout, int width, int height) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::close);
    layout.addWidget(buttons);
    dialog.resize(width, height);
    dialog.show();
}

}  // namespace

QDialog* ShowRecordProperties(QWidget* parent, const Record& record,
                              std::optional<std::int64_t> zoneShown) {
    QDialog* dialog =
        NewDialog(parent, "dlgRecordProperties", UiText(texts::kRecordPropertiesTitle));
    auto* layout = new QVBoxLayout(dialog);

    const std::vector<PropertyRow> rows = RecordProperties(record, zoneShown);
    auto* table = new QTableWidget(static_cast<int>(rows.size()), 2, dialog);
    table->setObjectName("tblRecordFields");
    table->setHorizontalHeaderLabels({UiText(texts::kFieldHeader), UiText(texts::kValueHeader)});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setStretchLastSection(true);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i);
        table->setItem(row, 0, new QTableWidgetItem(UiText(rows[i].name)));
        // The headers get the box below; here they keep to one line.
        QString shown = rows[i].present ? UiText(rows[i].value) : UiText(texts::kNoValue);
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
    QObject::connect(table->horizontalHeader(), &QHeaderView::sectionResized, table,
                     [table] { table->resizeRowsToContents(); });
    layout->addWidget(table, 2);

    layout->addWidget(new QLabel(UiText(texts::kStoredHeaders), dialog));
    auto* headers = new QPlainTextEdit(dialog);
    headers->setObjectName("txtRecordHeaders");
    headers->setReadOnly(true);
    headers->setLineWrapMode(QPlainTextEdit::NoWrap);
    headers->setPlainText(record.headers ? RecordText(record.encoding, *record.headers)
                                         : UiText(texts::kNoValue));
    layout->addWidget(headers, 1);
    FinishDialog(*dialog, *layout, 640, 560);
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
    for (std::size_t at = span ? span->first : 0; span && at < span->second;) {
        const std::size_t line = at / kHexBytesPerLine;
        const std::size_t first = at % kHexBytesPerLine;
        const std::size_t end = std::min(kHexBytesPerLine, first + (span->second - at));
        const QTextBlock block = view->document()->findBlockByNumber(static_cast<int>(line));
        for (const auto& [from, to] : {std::pair{HexColumnOf(first), HexColumnOf(end - 1) + 2},
                                       std::pair{TextColumnOf(first), TextColumnOf(end - 1) + 1}}) {
            QTextCursor cursor(block);
            cursor.setPosition(block.position() + static_cast<int>(from));
            cursor.setPosition(block.position() + static_cast<int>(to), QTextCursor::KeepAnchor);
            marks.append({cursor, marked});
        }
        at += end - first;
    }
    view->setExtraSelections(marks);
    if (span) {
        QTextCursor cursor(
            view->document()->findBlockByNumber(static_cast<int>(span->first / kHexBytesPerLine)));
        view->setTextCursor(cursor);
        view->ensureCursorVisible();
    }
    layout->addWidget(view, 1);
    const int width = view->fontMetrics().horizontalAdvance(
                          QString(static_cast<int>(TextColumnOf(kHexBytesPerLine)) + 4, 'M')) +
                      48;
    FinishDialog(*dialog, *layout, width, 480);
    return dialog;
}

}  // namespace tessaly
