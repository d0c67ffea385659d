/*
 * Edits the lookup services kept in the settings. A ServicesEditor, filled from
 * ReadLookupServices, holds the working rows. Each button asks the editor for one change and then
 * rebuilds the list from its rows with fillList. fillList picks a row and calls rowChosen, which
 * copies that row into the name and address fields and sets which buttons are enabled. A change
 * the editor refuses is shown in a message box, and the list and the fields stay as they were.
 * Nothing reaches the settings file until OK; accept writes the editor's keys and keeps the dialog
 * open if the write fails.
 */
#include "gui/services_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/settings/settings_store.h"
#include "core/ui/texts.h"
#include "gui/ui_text.h"
#include "platform/toolkit.h"

namespace tessaly {

namespace {

// With autoDefault off, a focused button never becomes the dialog's default, so Enter typed in a
// field does not press Add, Remove or the others.
QPushButton* Button(const char* name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// The editor starts from the services stored in the settings. Every edit stays in it until accept
// writes it out, so Cancel leaves the settings file untouched.
ServicesDialog::ServicesDialog(SettingsStore& settings, Toolkit& toolkit, QWidget* parent)
    : QDialog(parent),
      settings_(settings),
      toolkit_(toolkit),
      editor_(ReadLookupServices(settings)) {
    setObjectName("frmServices");
    setWindowTitle(UiText(texts::kServicesTitle));

    list_ = new QTreeWidget(this);
    list_->setObjectName("lstServices");
    list_->setColumnCount(2);
    list_->setHeaderLabels(
        {UiText(texts::kServiceNameHeader), UiText(texts::kServiceAddressHeader)});
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->header()->setStretchLastSection(true);
    // The name column is 170 px wide and the address column takes the rest, because the last
    // section stretches.
    list_->setColumnWidth(0, 170);

    name_ = new QLineEdit(this);
    name_->setObjectName("txtServiceName");
    address_ = new QLineEdit(this);
    address_->setObjectName("txtServiceAddress");
    address_->setPlaceholderText(UiText(texts::kServiceAddressExample));
    auto* hint = new QLabel(UiText(texts::kServiceAddressHint), this);
    hint->setWordWrap(true);
    auto* form = new QFormLayout;
    form->addRow(UiText(texts::kServiceNameLabel), name_);
    form->addRow(UiText(texts::kServiceAddressLabel), address_);

    add_ = Button("cmdAdd", UiText(texts::kAddButton), this);
    change_ = Button("cmdChange", UiText(texts::kChangeButton), this);
    remove_ = Button("cmdRemove", UiText(texts::kRemoveButton), this);
    up_ = Button("cmdUp", UiText(texts::kUpButton), this);
    down_ = Button("cmdDown", UiText(texts::kDownButton), this);
    auto* restore = Button("cmdRestore", UiText(texts::kRestoreButton), this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {add_, change_, remove_, up_, down_}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(restore);

    ignored_ = new QLabel(this);
    ignored_->setObjectName("lblIgnored");
    ignored_->setWordWrap(true);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->setObjectName("cmdOkCancel");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(form);
    layout->addWidget(hint);
    layout->addLayout(buttons);
    layout->addWidget(ignored_);
    layout->addWidget(box);
    resize(640, 420);

    // This handles the user moving the current row. fillList blocks this signal while it rebuilds,
    // and calls rowChosen itself once it is done.
    connect(list_, &QTreeWidget::currentItemChanged, this, [this] { rowChosen(); });
    connect(add_, &QPushButton::clicked, this, [this] {
        if (!refusalShown(
                editor_.add(name_->text().toStdString(), address_->text().toStdString()))) {
            // On success the list's last row is selected, and the fields then show it.
            fillList(static_cast<int>(editor_.rows().size()) - 1);
        }
    });
    connect(change_, &QPushButton::clicked, this, [this] {
        const int row = currentRow();
        if (row < 0) return;
        if (!refusalShown(editor_.change(static_cast<std::size_t>(row), name_->text().toStdString(),
                                         address_->text().toStdString()))) {
            fillList(row);
        }
    });
    connect(remove_, &QPushButton::clicked, this, [this] {
        const int row = currentRow();
        if (row < 0) return;
        editor_.remove(static_cast<std::size_t>(row));
        // Keeps the same index, or the new last row when the removed row was last. For example,
        // removing index 4 of five rows gives min(4, 3) = 3. Removing the only row gives min(0,
        // -1) = -1, so nothing is selected and the fields are cleared.
        fillList(std::min(row, static_cast<int>(editor_.rows().size()) - 1));
    });
    // `by = by` copies the binding into the lambda, because a structured binding cannot be
    // captured by name before C++20.
    for (const auto& [button, by] : {std::pair{up_, -1}, std::pair{down_, 1}}) {
        connect(button, &QPushButton::clicked, this, [this, by = by] {
            const int row = currentRow();
            // canMove refuses a move past either end, for example Up on row 0. The list is then
            // left as it is.
            if (row < 0 || !editor_.canMove(static_cast<std::size_t>(row), by)) return;
            editor_.move(static_cast<std::size_t>(row), by);
            fillList(row + by);
        });
    }
    connect(restore, &QPushButton::clicked, this, [this] {
        editor_.restoreDefaults();
        // After the defaults are restored the first row is selected.
        fillList(0);
    });
    connect(box, &QDialogButtonBox::accepted, this, &ServicesDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &ServicesDialog::reject);

    fillList(0);
}

// Returns -1 when the list has no current item. The const_cast is needed only because
// indexOfTopLevelItem takes a non-const pointer.
int ServicesDialog::currentRow() const {
    const QTreeWidgetItem* item = list_->currentItem();
    return item ? list_->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) : -1;
}

// The signal blocker stops clear() and setCurrentItem from calling rowChosen halfway through.
// rowChosen runs once, at the end. A `select` outside the rows, such as -1, leaves no row current.
void ServicesDialog::fillList(int select) {
    const QSignalBlocker blocker(list_);
    list_->clear();
    for (const ServicesEditor::Row& row : editor_.rows()) {
        auto* item = new QTreeWidgetItem(list_, {UiText(row.caption), UiText(row.addressTemplate)});
        if (row.builtIn) item->setToolTip(0, UiText(texts::kDefaultService));
    }
    if (select >= 0 && select < list_->topLevelItemCount()) {
        list_->setCurrentItem(list_->topLevelItem(select));
    }
    // Each ignored entry reads "key (reason)" and entries are joined with "; ". The label is
    // hidden when there are none.
    QStringList ignored;
    for (const IgnoredService& i : editor_.ignored()) {
        ignored << UiText(i.entry.key) + QStringLiteral(" (") + UiText(i.reason) +
                       QStringLiteral(")");
    }
    ignored_->setText(ignored.isEmpty()
                          ? QString()
                          : UiText(texts::kIgnoredServices) + ignored.join(QStringLiteral("; ")));
    ignored_->setVisible(!ignored.isEmpty());
    rowChosen();
}

void ServicesDialog::rowChosen() {
    const int row = currentRow();
    if (row >= 0) {
        const ServicesEditor::Row& r = editor_.rows()[static_cast<std::size_t>(row)];
        name_->setText(UiText(r.caption));
        address_->setText(UiText(r.addressTemplate));
        // The name field is read-only for a row whose caption the editor says may not be edited;
        // the address stays editable.
        name_->setReadOnly(!editor_.captionEditable(static_cast<std::size_t>(row)));
    } else {
        name_->clear();
        address_->clear();
        // With no row chosen, both fields are empty and editable, ready for a new service to be
        // typed and added.
        name_->setReadOnly(false);
    }
    updateButtons();
}

void ServicesDialog::updateButtons() {
    const int row = currentRow();
    // For row -1 this cast gives a huge value. It is only used after `row >= 0` has been checked,
    // so canMove never sees it.
    const auto r = static_cast<std::size_t>(row);
    change_->setEnabled(row >= 0);
    remove_->setEnabled(row >= 0);
    up_->setEnabled(row >= 0 && editor_.canMove(r, -1));
    down_->setEnabled(row >= 0 && editor_.canMove(r, 1));
}

// An empty problem means the editor accepted the change. Returning true tells the caller to skip
// the refresh, so the typed text stays in place to be corrected.
bool ServicesDialog::refusalShown(const std::string& problem) {
    if (problem.empty()) return false;
    toolkit_.messageBox(problem, MsgIcon::Exclamation, MsgButtons::Ok);
    return true;
}

// On a failed write the message names the settings file and the reason. The dialog stays open with
// all edits kept, so the user can retry or cancel. Only a successful write closes it.
void ServicesDialog::accept() {
    const std::vector<ini::KeyValue> keys = editor_.sectionKeys();
    if (const SaveResult saved = settings_.writeSection(settings::kServicesSection, keys);
        !saved.ok) {
        toolkit_.messageBox(std::string(texts::kCouldNotSaveServices) +
                                settings_.settingsFilePath() + "\r\n\r\n" + saved.reason +
                                std::string(texts::kSettingsFileUnchanged),
                            MsgIcon::Exclamation, MsgButtons::Ok);
        return;
    }
    QDialog::accept();
}

}  // namespace tessaly
