#include "gui/contents/contents_tab.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QShortcut>
#include <algorithm>
#include <ostream>

#include "core/extract/codepage.h"
#include "core/ui/count_text.h"
#include "core/ui/texts.h"
#include "gui/contents/contents_model.h"
#include "gui/entry_actions.h"
#include "gui/ui_text.h"
#include "gui/widgets.h"
#include "gui/window_placement.h"

namespace tessaly {

ContentsTab::ContentsTab(QWidget& parent, const MainWindowServices& services, EntryActions& entries)
    : QObject(&parent), services_(services), entries_(entries) {
    model_ = new ContentsModel(this);
    list_ = new ReportList(&parent);
    list_->setObjectName("lvwContents");
    list_->setModel(model_);
    list_->viewport()->setMouseTracking(true);
    list_->viewport()->installEventFilter(this);
    list_->installEventFilter(this);  // the popup keys

    findBar_ = new QLineEdit(&parent);
    findBar_->setObjectName("txtFindContents");
    findBar_->setPlaceholderText(UiText(texts::kFindPlaceholder));
    findBar_->setClearButtonEnabled(true);
    findBar_->hide();
    findCount_ = new ElidedLabel(&parent);
    findCount_->setObjectName("lblFindCount");
    findCount_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    findCount_->hide();
    findProxy_ = new ContentsFindProxy(*model_, this);
    connect(findProxy_, &ContentsFindProxy::matchesChanged, this, [this] {
        findCount_->setText(UiText(FindBarCountText(findProxy_->matches(), model_->rows().size())));
    });
    connect(findBar_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The rows hold stored bytes (Windows-1252), as the records do.
        findProxy_->setText(Utf8ToCp1252(text.toStdString()));
    });
    auto* find = new QShortcut(QKeySequence::Find, list_);
    find->setContext(Qt::WidgetShortcut);
    connect(find, &QShortcut::activated, this, &ContentsTab::findBarOpenAsked);
    auto* closeFind = new QShortcut(QKeySequence(Qt::Key_Escape), findBar_);
    closeFind->setContext(Qt::WidgetShortcut);
    connect(closeFind, &QShortcut::activated, this, &ContentsTab::findBarCloseAsked);
}

ContentsTab::~ContentsTab() = default;

void ContentsTab::show(const ListControls& shown, bool findBarOpen, bool findBarVisible) {
    if (findBarOpen) {
        openFindBar();
    } else {
        closeFindBar();
    }
    list_->setEnabled(shown.enabled);
    list_->header()->setVisible(shown.headerVisible);
    list_->setVisible(shown.visible);
    findBar_->setVisible(findBarVisible);
    findCount_->setVisible(findBarVisible);
}

QString ContentsTab::findCountText() const { return findCount_->text(); }

void ContentsTab::place(const WindowPlacement& placement, TwipRect rect) const {
    if (findOpen_) {
        constexpr double kBarHeight = 315;
        constexpr double kGap = 45;
        rect.height -= kBarHeight + kGap;
        // The count at the bar's right, as wide as its longest text.
        const double count = std::min(
            rect.width / 2, placement.toTwips(findCount_->fontMetrics().horizontalAdvance(UiText(
                                FindBarCountText(model_->rows().size(), model_->rows().size())))) +
                                2 * kGap);
        const double top = rect.top + rect.height + kGap;
        placement.place(*findBar_, {rect.left, top, rect.width - count, kBarHeight});
        placement.place(*findCount_, {rect.left + rect.width - count, top, count, kBarHeight});
    }
    placement.place(*list_, rect);
}

bool ContentsTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonPress) {
        return TakeListPress(*list_, *static_cast<QMouseEvent*>(event),
                             [this](const QPoint& at) { emit popupRequested(at); });
    }
    if (watched == list_ && event->type() == QEvent::KeyPress &&
        ListKeyOf(*static_cast<QKeyEvent*>(event), false) == ListKey::Popup) {
        // The menu key and Shift+F10 open the popup at the current row.
        emit popupRequested(KeyboardPopupPoint(*list_));
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void ContentsTab::openFindBar() {
    if (findOpen_) return;
    findOpen_ = true;
    list_->setModel(findProxy_);
    emit findBarToggled();  // the list's column too, which a new model resets
}

void ContentsTab::focusFindBar() {
    findBar_->setFocus();
    findBar_->selectAll();
}

void ContentsTab::closeFindBar() {
    if (!findOpen_) return;
    // The row selected through the filter stays selected without it.
    const int selected = SelectedSourceRow(*list_);
    findOpen_ = false;
    {
        const QSignalBlocker quiet(findBar_);
        findBar_->clear();
    }
    findProxy_->setText(std::string());
    list_->setModel(model_);
    emit findBarToggled();
    if (selected >= 0) {
        const QModelIndex index = model_->index(selected, 0);
        list_->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        list_->scrollTo(index);
    }
}

std::optional<std::string_view> ContentsTab::selectedEntry() const {
    const int row = SelectedSourceRow(*list_);
    if (row < 0) return std::nullopt;
    return model_->rows().row(static_cast<std::size_t>(row));
}

void ContentsTab::copySelected() {
    if (const auto entry = selectedEntry())
        services_.toolkit.setClipboardText(EntryText(*entry).toStdString());
}

void ContentsTab::launchSelected() {
    if (const auto entry = selectedEntry()) entries_.launch(*entry);
}

void ContentsTab::mnuUrlCommand_Click(UrlCommand command) {
    if (command == UrlCommand::Launch) {
        launchSelected();
        return;
    }
    if (command != UrlCommand::Wendel) {
        if (const LookupService* service = entries_.defaultService(command))
            lookUpSelected(*service);
    } else if (const auto entry = selectedEntry()) {
        entries_.viewWithWendel(*entry);
    }
}

void ContentsTab::lookUpSelected(const LookupService& service) {
    if (const auto entry = selectedEntry()) entries_.lookUpWith(service, *entry);
}

void ContentsTab::selectRow(std::size_t row) {
    const QModelIndex index = model_->index(static_cast<int>(row), 0);
    list_->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list_->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void ContentsTab::writeResults(std::ostream& out, SaveLayout layout,
                               const std::string& contentsFile) const {
    const ContentsRows& entries = model_->rows();
    if (layout == SaveLayout::Html) {
        WriteHtml(out, contentsFile, entries.size(),
                  [&](std::size_t i) { return entries.shown(i); });
    } else {
        WritePlainContents(out, entries);
    }
}

}  // namespace tessaly
