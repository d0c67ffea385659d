#pragma once

#include <QObject>
#include <string>

#include "core/app/session.h"
#include "gui/window_services.h"

class QLabel;
class QWidget;

namespace tessaly {

class ClickLabel;
class PathField;

// The row under the lists: "Search in:" with its path field, the "..."
// button that picks a folder and the Search button (Search, Stop or Back as
// the session says). A click on Search, or Enter in the field, is reported
// (searchClicked), never acted on here.
class SearchRow final : public QObject {
    Q_OBJECT
  public:
    SearchRow(QWidget& parent, const MainWindowServices& services);

    QLabel& label() const { return *label_; }
    PathField& field() const { return *field_; }
    ClickLabel& browseButton() const { return *browse_; }
    ClickLabel& searchButton() const { return *search_; }

    // The field takes the stored search root (the system's root when none is
    // stored); save() stores `root` (the session's choice from the field's
    // path). Both log what they do; save() says why the path could not be
    // stored, empty when it was.
    void load();
    std::string save(const std::string& root);
    // The stored search root, for a field too short to name a folder.
    std::string storedRoot() const;

    void show(const Controls& controls);
    // What the row's controls need, in pixels, to show their texts whole:
    // the Search button with the longest of its captions.
    struct Needs {
        int height = 0;
        int label = 0;
        int browse = 0;
        int search = 0;
    };
    Needs needs() const;
    // Both buttons back to their colours at rest.
    void resetHover();
    // The folder picker; a folder picked goes into the field.
    void lblBrowse_Click();

  signals:
    void searchClicked();

  private:
    MainWindowServices services_;
    QLabel* label_ = nullptr;
    PathField* field_ = nullptr;
    ClickLabel* browse_ = nullptr;
    ClickLabel* search_ = nullptr;
};

}  // namespace tessaly
