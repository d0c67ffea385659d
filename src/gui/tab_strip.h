#pragma once

#include <QObject>
#include <array>
#include <cstddef>
#include <functional>

#include "core/ui/list_kind.h"

class QFrame;
class QWidget;

namespace tessaly {

class ClickLabel;

// The tabs over the lists, one per list: a caption in a rounded shape. The
// pointer over a tab greys it, leaving it or moving over the window or a
// list clears that; the tab of the list in front is drawn selected (bold
// caption, doubled border). A click on a tab is reported, never acted on here.
class TabStrip final : public QObject {
    Q_OBJECT
  public:
    // The tabs are children of `parent`, named as the layout knows them
    // (lblFiles and shFiles, ...); the window places them. A click on a tab
    // calls `clicked` with its list.
    TabStrip(QWidget& parent, std::function<void(ListKind)> clicked);

    ClickLabel& label(ListKind list) const { return *tabs_[Index(list)].label; }
    QFrame& shape(ListKind list) const { return *tabs_[Index(list)].shape; }

    // The caption with the list's row count behind it ("Records (1,035)"),
    // or bare for none.
    void setCount(ListKind list, std::size_t rows);
    void select(ListKind selected);
    // Every tab back to its colours at rest.
    void resetHover();
    // The pointer moving over `widget` clears the tabs' hover colours.
    void resetHoverOver(QWidget& widget);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    static std::size_t Index(ListKind list) { return static_cast<std::size_t>(list); }

    struct Tab {
        ClickLabel* label = nullptr;
        QFrame* shape = nullptr;
    };
    std::array<Tab, kListKinds> tabs_{};
    std::function<void(ListKind)> clicked_;
};

}  // namespace tessaly
