#include "gui/search_row.h"

#include <QLabel>
#include <algorithm>
#include <initializer_list>

#include "core/search/index_search.h"
#include "core/settings/app_log.h"
#include "core/settings/settings_store.h"
#include "core/ui/texts.h"
#include "gui/ui_text.h"
#include "gui/widgets.h"

namespace tessaly {

SearchRow::SearchRow(QWidget& parent, const MainWindowServices& services)
    : QObject(&parent), services_(services) {
    label_ = new QLabel(UiText(texts::kSearchInLabel), &parent);
    label_->setObjectName("lblSearchIn");
    QFont verdana("Verdana");
    verdana.setPointSizeF(8.25);
    label_->setFont(verdana);
    field_ = new PathField(&parent);
    field_->setObjectName("txtSearchIn");
    field_->setFont(verdana);
    label_->setBuddy(field_);
    browse_ = MakeClickLabel(parent, "lblBrowse", UiText(texts::kBrowseCaption), 9.75, true);
    search_ = MakeClickLabel(parent, "lblSearch", UiText(texts::kSearch), 12, true);
    browse_->makeButton(UiText(texts::kBrowseName), UiText(texts::kBrowseDescription));
    search_->makeButton({}, UiText(texts::kSearchDescription));  // named by its caption
    connect(search_, &ClickLabel::clicked, this, &SearchRow::searchClicked);
    connect(field_, &QLineEdit::returnPressed, this, &SearchRow::searchClicked);
    connect(browse_, &ClickLabel::clicked, this, &SearchRow::lblBrowse_Click);
    for (ClickLabel* button : {browse_, search_}) {
        // A button the pointer leaves loses its hover colours at once.
        connect(button, &ClickLabel::left, this,
                [button] { SetColours(*button, WindowBackground(), Qt::black); });
        connect(button, &ClickLabel::hovered, this,
                [button] { SetColours(*button, Qt::black, Qt::white); });
    }
}

void SearchRow::load() {
    const std::string root = storedRoot();
    if (!root.empty()) {
        field_->setPath(root);
        services_.log.write(std::string(texts::kLogSearchPath) + root);
    } else {
        field_->setPath(DefaultSearchRoot());
        services_.log.write(std::string(texts::kLogInvalidSearchPath));
    }
}

std::string SearchRow::save(const std::string& root) {
    services_.log.write(std::string(texts::kLogSavingSearchPath));
    std::string why;
    if (services_.settings.write(settings::kSearchPath, root, &why)) {
        services_.log.write(std::string(texts::kLogSearchPath) + root +
                            std::string(texts::kLogSaved));
    } else {
        services_.log.write(std::string(texts::kLogSearchPath) + root +
                            std::string(texts::kLogNotSaved) + why);
    }
    return why;
}

std::string SearchRow::storedRoot() const {
    return services_.settings.read(settings::kSearchPath, DefaultSearchRoot());
}

void SearchRow::show(const Controls& controls) {
    field_->setEnabled(controls.searchFieldEnabled);
    browse_->setEnabled(controls.browseEnabled);
    search_->setEnabled(controls.searchEnabled);
    search_->setText(UiText(controls.searchCaption));
}

SearchRow::Needs SearchRow::needs() const {
    Needs n;
    for (const QWidget* w : std::initializer_list<const QWidget*>{label_, field_, browse_, search_})
        n.height = std::max(n.height, w->sizeHint().height());
    n.label = label_->sizeHint().width();
    n.browse = browse_->sizeHint().width();
    const int margins = search_->sizeHint().width() - TextWidth(*search_, search_->text());
    for (std::string_view caption : {texts::kSearch, texts::kStop, texts::kBack})
        n.search = std::max(n.search, TextWidth(*search_, UiText(caption)) + margins);
    return n;
}

void SearchRow::resetHover() {
    SetColours(*search_, WindowBackground(), Qt::black);
    SetColours(*browse_, WindowBackground(), Qt::black);
}

void SearchRow::lblBrowse_Click() {
    std::string folder = services_.toolkit.pickFolder(std::string(texts::kSelectFolder));
    // A cancelled picker gives nothing; any folder picked, the root included,
    // goes into the field with its trailing separator.
    if (folder.empty()) return;
    field_->setPath(AddBackslash(folder));
}

}  // namespace tessaly
