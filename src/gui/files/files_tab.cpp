#include "gui/files/files_tab.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <ostream>

#include "core/actions/url_rules.h"
#include "core/evidence/source_table.h"
#include "core/ui/texts.h"
#include "gui/background_work.h"
#include "gui/files/files_model.h"
#include "gui/ui_text.h"
#include "gui/widgets.h"
#include "platform/dos_path.h"

namespace tessaly {

FilesTab::FilesTab(QWidget& parent, const MainWindowServices& services)
    : QObject(&parent), services_(services) {
    model_ = new FilesModel(this);
    list_ = new ReportList(&parent);
    list_->setObjectName("lvwFiles");
    list_->setModel(model_);
    // Walk order until a header is clicked; then by that column, walk order
    // beneath.
    list_->setSortingEnabled(true);
    list_->header()->setSortIndicatorShown(false);
    list_->header()->setSortIndicator(-1, Qt::AscendingOrder);
    connect(list_->header(), &QHeaderView::sortIndicatorChanged, this,
            [this] { list_->header()->setSortIndicatorShown(true); });
    list_->viewport()->setMouseTracking(true);
    list_->viewport()->installEventFilter(this);
    list_->installEventFilter(this);  // the popup and Enter keys
    // A double-click opens what the menu's first command opens: the file's
    // contents, with the same warning.
    connect(list_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && list_->isEnabled()) mnuView_Click();
    });
}

void FilesTab::show(const ListControls& shown) {
    list_->setEnabled(shown.enabled);
    list_->header()->setVisible(shown.headerVisible);
    // Deleted and Partition only say something of files inside an image.
    for (const int column : {2, 3}) list_->setColumnHidden(column, !model_->holdsImageFiles());
    list_->setVisible(shown.visible);
}

bool FilesTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonPress) {
        return TakeListPress(*list_, *static_cast<QMouseEvent*>(event),
                             [this](const QPoint& at) { emit popupRequested(at); });
    }
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        switch (ListKeyOf(*static_cast<QKeyEvent*>(event), true)) {
            case ListKey::Popup:
                // The menu key and Shift+F10 open the popup at the current row.
                emit popupRequested(KeyboardPopupPoint(*list_));
                return true;
            case ListKey::View:
                if (SelectedSourceRow(*list_) >= 0) mnuView_Click();
                return true;
            case ListKey::Other:
                break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void FilesTab::mnuView_Click() {
    if (services_.toolkit.messageBox(std::string(texts::kWarnMayTakeAMoment), MsgIcon::Exclamation,
                                     MsgButtons::OkCancel) != MsgAnswer::Ok) {
        return;
    }
    const int row = SelectedSourceRow(*list_);
    if (row < 0) return;
    emit readRequested(model_->row(row).location);
}

void FilesTab::copySelected() {
    const int row = SelectedSourceRow(*list_);
    if (row < 0) return;
    services_.toolkit.setClipboardText(
        PathText(FilesRowClipboardText(model_->row(row))).toStdString());
}

void FilesTab::showProperties() {
    if (model_->rowCount() == 0) return;
    const int row = SelectedSourceRow(*list_);
    if (row < 0) return;
    const IndexFileRow& file = model_->row(row);
    if (!file.inImage) {
        services_.shell.showProperties(file.location);
        return;
    }
    // The digests come from a read of the file through the image, now.
    const OpenedFile opened = OpenToRead(file.location);
    std::optional<Provenance> proven;
    SystemError failed = opened.error;
    if (opened.bytes) {
        if (Result<Provenance> read = HashWhole(*opened.bytes)) {
            proven = std::move(*read);
        } else {
            failed = read.error();
        }
    }
    std::string text = SourcePropertiesText(*file.inImage, proven ? &*proven : nullptr);
    if (!proven) text += std::string(texts::kNotHashed) + failed.description;
    services_.toolkit.messageBox(text, MsgIcon::Information, MsgButtons::Ok);
}

void FilesTab::writeResults(std::ostream& out, SaveLayout layout,
                            const std::string& contentsFile) const {
    const auto& rows = model_->rows();
    if (layout == SaveLayout::Html) {
        WriteHtml(
            out, contentsFile, rows.size(),
            [&](std::size_t i) { return std::string_view(rows[i].location); }, HtmlItems::Paths);
    } else {
        WritePlainFiles(out, rows, [](const std::string& p) { return GetDosPath(p); });
    }
}

}  // namespace tessaly
