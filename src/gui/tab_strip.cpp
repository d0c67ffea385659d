/*
 * Builds the tabs over the lists and draws their states. Each tab is a ClickLabel placed over a
 * QFrame, and the pair is kept in tabs_ at the index of its ListKind. Hovering changes the label's
 * palette and swaps text inside the frame's style sheet. Selecting a tab makes its caption bold
 * and swaps the frame's border width in the same way. An event filter lets the pointer moving over
 * other widgets clear the hover colours. Clicks are handed to the callback given at construction.
 */
#include "gui/tab_strip.h"

#include <QEvent>
#include <QFrame>
#include <QWidget>
#include <algorithm>

#include "core/ui/count_text.h"
#include "core/ui/texts.h"
#include "gui/ui_text.h"
#include "gui/widgets.h"

namespace tessaly {

namespace {

// These are the exact substrings that hovering swaps in a shape's style sheet. They must match the
// text MakeShape writes; if they don't, replace() finds nothing and the colour never changes.
const QString kAtRest = QStringLiteral("background: white");
const QString kHovered = QStringLiteral("background: rgb(224,224,224)");

QFrame* MakeShape(QWidget& parent, const char* name) {
    auto* f = new QFrame(&parent);
    f->setObjectName(name);
    f->setMouseTracking(true);
    // The shape lets the mouse through, so the pointer reaches the caption label over it and its
    // events.
    f->setAttribute(Qt::WA_TransparentForMouseEvents);
    f->setStyleSheet(
        QStringLiteral("QFrame { background: white; border: 1px solid palette(window-text); "
                       "border-radius: 8px; }"));
    return f;
}

// Records is also the result for any value the switch does not list.
QString CaptionOf(ListKind list) {
    switch (list) {
        case ListKind::Files:
            return UiText(texts::kFilesTab);
        case ListKind::Contents:
            return UiText(texts::kContentsTab);
        case ListKind::Records:
            break;
    }
    return UiText(texts::kRecordsTab);
}

}  // namespace

TabStrip::TabStrip(QWidget& parent, std::function<void(ListKind)> clicked)
    : QObject(&parent), clicked_(std::move(clicked)) {
    // In this order, so that each caption lies over its shape.
    Tab& files = tabs_[Index(ListKind::Files)];
    Tab& contents = tabs_[Index(ListKind::Contents)];
    Tab& records = tabs_[Index(ListKind::Records)];
    files.shape = MakeShape(parent, "shFiles");
    contents.shape = MakeShape(parent, "shContent");
    files.label = MakeClickLabel(parent, "lblFiles", CaptionOf(ListKind::Files), 9.75, false);
    contents.label =
        MakeClickLabel(parent, "lblContent", CaptionOf(ListKind::Contents), 9.75, false);
    records.shape = MakeShape(parent, "shRecords");
    records.label = MakeClickLabel(parent, "lblRecords", CaptionOf(ListKind::Records), 9.75, false);

    for (std::size_t i = 0; i < kListKinds; ++i) {
        const auto list = static_cast<ListKind>(i);
        ClickLabel* label = tabs_[i].label;
        QFrame* shape = tabs_[i].shape;
        // A click only reports its list through the callback; selecting the tab is left to the
        // caller.
        connect(label, &ClickLabel::clicked, this, [this, list] { clicked_(list); });
        // A tab the pointer leaves loses its hover colours at once.
        connect(label, &ClickLabel::left, this, &TabStrip::resetHover);
        // The grey set here is undone by resetHover, which is called when the pointer leaves the
        // label or moves over a watched widget.
        connect(label, &ClickLabel::hovered, this, [label, shape] {
            SetColours(*label, QColor(224, 224, 224), Qt::black);
            shape->setStyleSheet(shape->styleSheet().replace(kAtRest, kHovered));
        });
    }
}

void TabStrip::setCount(ListKind list, std::size_t rows) {
    const QString caption = CaptionOf(list);
    // A count of 0 shows the bare caption. Otherwise the grouped count is put into the kTabCount
    // text after the caption.
    tabs_[Index(list)].label->setText(
        rows > 0 ? caption + UiText(texts::kTabCount).arg(UiText(GroupedCount(rows))) : caption);
}

// Measures every caption with a count of 1,000,000, in bold as a selected tab draws it. The
// label's own margins come from its size hint minus its present text width, and a negative result
// counts as 0. The widest result lets the tabs keep one width as counts grow.
int TabStrip::widestCaption() const {
    int widest = 0;
    for (std::size_t i = 0; i < kListKinds; ++i) {
        const ClickLabel& label = *tabs_[i].label;
        QFont bold = label.font();
        bold.setBold(true);
        const QString caption = CaptionOf(static_cast<ListKind>(i)) +
                                UiText(texts::kTabCount).arg(UiText(GroupedCount(1'000'000)));
        // The label's margins around its text, as it draws them.
        const int margins = label.sizeHint().width() - TextWidth(label, label.text());
        widest = std::max(widest, TextWidth(label, caption, &bold) + std::max(margins, 0));
    }
    return widest;
}

// The tab of the list in front is drawn selected: its caption bold, its
// shape's border doubled.
void TabStrip::select(ListKind selected) {
    // The selected tab's "border: 1px" becomes 2px and every other tab's 2px becomes 1px. The
    // sheet is only set again when the text actually changed.
    for (std::size_t i = 0; i < kListKinds; ++i) {
        const bool on = static_cast<ListKind>(i) == selected;
        auto [label, shape] = tabs_[i];
        QFont font = label->font();
        font.setBold(on);
        label->setFont(font);
        QString sheet = shape->styleSheet();
        sheet.replace(on ? "border: 1px" : "border: 2px", on ? "border: 2px" : "border: 1px");
        if (sheet != shape->styleSheet()) shape->setStyleSheet(sheet);
        label->setAccessibleDescription(on ? UiText(texts::kSelectedTab) : QString());
    }
}

// Hover colours are cleared on every tab, not just one, because there is no record of which tab is
// grey.
void TabStrip::resetHover() {
    for (const Tab& tab : tabs_) {
        SetColours(*tab.label, WindowBackground(), Qt::black);
        tab.shape->setStyleSheet(tab.shape->styleSheet().replace(kHovered, kAtRest));
    }
}

// The filter only watches events and never consumes them. The base eventFilter returns false, so
// `widget` still receives its mouse moves.
void TabStrip::resetHoverOver(QWidget& widget) { widget.installEventFilter(this); }

bool TabStrip::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) resetHover();
    return QObject::eventFilter(watched, event);
}

}  // namespace tessaly
