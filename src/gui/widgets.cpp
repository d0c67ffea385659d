/*
 * Holds the widgets and helpers the window's controls share. These include a report-style list
 * with tooltips for cut cells, a label that acts as a button for the mouse, the keyboard and
 * assistive tools, a label that cuts its text with an ellipsis, and a path field that keeps a
 * path's exact bytes. Free functions set colours, sort out key presses and mouse presses on lists,
 * place keyboard popups, and map the selected row through proxy models to its source row.
 * WaitForWorker runs a nested event loop, so the window keeps handling events while a worker
 * finishes.
 */
#include "gui/widgets.h"

#include <QAbstractProxyModel>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QEventLoop>
#include <QFile>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressDialog>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <algorithm>

#include "gui/ui_text.h"

namespace tessaly {

// Rows are one font line plus 2 px high and fixed, so the view never measures row contents to size
// them.
ReportList::ReportList(QWidget* parent) : QTableView(parent) {
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab and Shift+Tab leave the list for the next control; the arrows move
    // inside it.
    setTabKeyNavigation(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 2);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
}

QString ReportList::toolTipFor(const QModelIndex& index) const {
    if (!index.isValid()) return {};
    const QString tip = index.data(Qt::ToolTipRole).toString();
    if (!tip.isEmpty()) return tip;
    // Cut where the text runs past the part of its cell on screen, or its
    // start lies scrolled off to the left.
    const QRect cell = visualRect(index) & viewport()->rect();
    // A cell counts as cut when its start is scrolled off to the left, or when its text needs more
    // width than the visible part of the cell. For example, a cell 120 px wide with 80 px on
    // screen and text needing 100 px is cut.
    const bool cut = visualRect(index).left() < 0 || sizeHintForIndex(index).width() > cell.width();
    return cut ? index.data(Qt::DisplayRole).toString() : QString();
}

QModelIndex ReportList::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    // Home and End go to the first and last row, as in any list.
    if (action == MoveHome || action == MoveEnd) modifiers |= Qt::ControlModifier;
    return QTableView::moveCursor(action, modifiers);
}

bool ReportList::viewportEvent(QEvent* event) {
    // Any event that is not a tooltip goes to the base view. A tooltip event is consumed here, so
    // the base view never shows the model's tip on its own. The cell rect passed to showText keeps
    // the tip up while the pointer stays inside that cell.
    if (event->type() != QEvent::ToolTip) return QTableView::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    const QString tip = toolTipFor(index);
    if (tip.isEmpty()) {
        QToolTip::hideText();
    } else {
        QToolTip::showText(help->globalPos(), tip, viewport(), visualRect(index));
    }
    return true;
}

namespace {

// A ClickLabel made a button, as assistive tools see it: a button that can
// be pressed, named by its accessible name or else by its caption read
// without the arrows of "<< Back".
class LabelButtonAccessible final : public QAccessibleWidget {
  public:
    explicit LabelButtonAccessible(ClickLabel* label)
        : QAccessibleWidget(label, QAccessible::Button), label_(label) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && label_->accessibleName().isEmpty()) {
            // With no accessible name set, the caption is read with "<<" removed and trimmed, so
            // "<< Back" is read as "Back".
            return label_->text().remove(QStringLiteral("<<")).trimmed();
        }
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        // The press action does nothing while the label is disabled.
        if (name == pressAction() && label_->isEnabled()) label_->click();
    }

  private:
    ClickLabel* label_;
};

QAccessibleInterface* LabelButtonFactory(const QString& /*className*/, QObject* object) {
    auto* label = qobject_cast<ClickLabel*>(object);
    // Returning nullptr for any other object lets Qt build its usual accessible interface.
    return label && label->isButton() ? new LabelButtonAccessible(label) : nullptr;
}

}  // namespace

void ClickLabel::makeButton(const QString& name, const QString& description) {
    // A function-local static is initialised only once, so the factory is installed on the first
    // makeButton call and never again.
    static const bool installed = [] {
        QAccessible::installFactory(LabelButtonFactory);
        return true;
    }();
    (void)installed;
    button_ = true;
    // StrongFocus lets both Tab and a click give the label focus, which is what makes the key
    // handling below reachable.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(name);
    setAccessibleDescription(description);
}

void ClickLabel::keyPressEvent(QKeyEvent* event) {
    const bool press = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
                       event->key() == Qt::Key_Enter;
    // A held key does not press again: Enter held in "Search in" must not
    // stop the search it started once the focus has moved to Stop.
    if (button_ && press && event->modifiers() == Qt::NoModifier && !event->isAutoRepeat()) {
        event->accept();
        emit clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

void ClickLabel::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!button_ || !hasFocus()) return;
    // A dotted frame inside the border, in the caption's colour, so it shows
    // on the light and on the dark (pointer over it) button alike.
    QPainter painter(this);
    QPen pen(palette().color(QPalette::WindowText));
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    // drawRect with a one-pixel pen spans one pixel past the rect's right and bottom, hence -4 on
    // those sides against 3 on the others. On an 80 px wide label the frame's sides fall at x 3
    // and 76, three pixels in from either edge.
    painter.drawRect(rect().adjusted(3, 3, -4, -4));
}

void ClickLabel::leaveEvent(QEvent* event) {
    emit left();
    QLabel::leaveEvent(event);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    // A click counts only when the left button is released inside the label, so dragging off
    // before release cancels it. The release is accepted either way and never reaches the parent.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
    event->accept();
}

void ClickLabel::mouseMoveEvent(QMouseEvent* event) {
    // Emitted on every move, not just once on entry; MakeClickLabel turns mouse tracking on so
    // moves arrive without a button held.
    emit hovered();
    event->accept();
}

ElidedLabel::ElidedLabel(QWidget* parent, Qt::TextElideMode mode) : QLabel(parent), mode_(mode) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

QString ElidedLabel::shownText() const {
    // The width available is the contents rectangle less the margin on both sides.
    return fontMetrics().elidedText(text(), mode_, contentsRect().width() - 2 * margin());
}

QSize ElidedLabel::minimumSizeHint() const {
    // Room for an ellipsis and a character or two, the height of one line.
    const QSize whole = QLabel::minimumSizeHint();
    const QMargins m = contentsMargins();
    // Measures "W" plus an ellipsis, together with the margins, as the least width worth keeping.
    const int least = fontMetrics().horizontalAdvance(QStringLiteral("W\u2026")) + 2 * margin() +
                      m.left() + m.right();
    // A short text's whole width can be below `least`, so the smaller of the two is used.
    return {std::min(whole.width(), least), whole.height()};
}

bool ElidedLabel::event(QEvent* event) {
    // Only applies when no tooltip has been set explicitly; a set tooltip goes through QLabel as
    // usual.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        // The whole text, only while it is drawn cut.
        const auto* help = static_cast<QHelpEvent*>(event);
        if (shownText() != text()) {
            QToolTip::showText(help->globalPos(), text(), this);
        } else {
            QToolTip::hideText();
            // When the text fits, any tip showing is hidden and the event is marked as not
            // handled.
            event->ignore();
        }
        return true;
    }
    return QLabel::event(event);
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
    const QString shown = shownText();
    if (shown == text()) {
        QLabel::paintEvent(event);  // whole, selectable where the label is
        return;
    }
    // For the cut text the label draws its frame and the text itself. The alignment is mirrored
    // for right-to-left layouts, as QLabel would do.
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&painter, area, QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), shown, foregroundRole());
}

int TextWidth(const QLabel& label, const QString& text, const QFont* font) {
    const QFontMetrics metrics = font ? QFontMetrics(*font) : label.fontMetrics();
    // The 4000 px box is big enough that one line is never clipped. TextShowMnemonic measures '&'
    // the way a label hides it.
    return metrics
        .boundingRect(QRect(0, 0, 4000, 4000), Qt::TextSingleLine | Qt::TextShowMnemonic, text)
        .width();
}

QColor WindowBackground() { return QColor(255, 255, 255); }

void SetColours(QWidget& widget, const QColor& background, const QColor& text) {
    QPalette p = widget.palette();
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, text);
    widget.setPalette(p);
}

ClickLabel* MakeClickLabel(QWidget& parent, const char* name, const QString& caption, double points,
                           bool boxed) {
    auto* l = new ClickLabel(caption, &parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    l->setMouseTracking(true);
    l->setAutoFillBackground(true);
    l->setCursor(Qt::PointingHandCursor);
    // A boxed label (a button) gets Verdana and a frame; any other gets MS Sans Serif and no
    // frame.
    QFont f(boxed ? "Verdana" : "MS Sans Serif");
    f.setPointSizeF(points);
    l->setFont(f);
    if (boxed) l->setFrameStyle(QFrame::Box | QFrame::Plain);
    SetColours(*l, WindowBackground(), Qt::black);
    return l;
}

void PathField::setPath(const std::string& nativePath) {
    // path_ keeps the exact bytes and shown_ keeps the text they gave. path() compares the field
    // with shown_ to tell whether the user has edited it.
    path_ = nativePath;
    shown_ = PathText(nativePath);
    setText(shown_);
}

std::string PathField::path() const {
    const QString shown = text();
    // An unedited field returns the stored bytes, even where decoding could not show them as exact
    // text. Once edited, the field's text is encoded again as a file name.
    return shown == shown_ ? path_ : QFile::encodeName(shown).toStdString();
}

ListKey ListKeyOf(const QKeyEvent& event, bool enterOpens) {
    // The keypad modifier is removed, so Enter on the keypad counts the same as Return.
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    if ((event.key() == Qt::Key_Menu && mods == Qt::NoModifier) ||
        (event.key() == Qt::Key_F10 && mods == Qt::ShiftModifier)) {
        return ListKey::Popup;
    }
    if (enterOpens && (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) &&
        mods == Qt::NoModifier) {
        return ListKey::View;
    }
    return ListKey::Other;
}

bool IsRightButtonAlone(const QMouseEvent& event) {
    // buttons() is checked as well, so a right press while another button is held is not treated
    // as a popup press.
    return event.button() == Qt::RightButton && event.buttons() == Qt::RightButton;
}

bool TakeListPress(QAbstractItemView& view, const QMouseEvent& press,
                   const std::function<void(const QPoint& globalPos)>& popup) {
    // A disabled list takes the press and does nothing with it.
    if (!view.isEnabled()) return true;
    if (!IsRightButtonAlone(press)) return false;
    const QModelIndex index = view.indexAt(press.position().toPoint());
    // The row under the pointer becomes current before the popup, so the popup acts on that row. A
    // press on empty space leaves the current row unchanged.
    if (index.isValid()) view.setCurrentIndex(index);
    popup(press.globalPosition().toPoint());
    return true;
}

QPoint KeyboardPopupPoint(const QAbstractItemView& view) {
    const QRect row = view.visualRect(view.currentIndex());
    // The popup sits 8 px right of the current row's bottom-left corner. With no current row it
    // goes to (8, 8) in the viewport, before mapping to the screen.
    const QPoint at = row.isValid() ? row.bottomLeft() + QPoint(8, 0) : QPoint(8, 8);
    return view.viewport()->mapToGlobal(at);
}

int SelectedSourceRow(const QAbstractItemView& view) {
    const QItemSelectionModel* selection = view.selectionModel();
    // A view without a selection model has no selected row.
    if (!selection) return -1;
    QModelIndex index;
    const auto rows = selection->selectedRows();
    // selectedRows only lists rows with every column selected. Failing that, the current index
    // counts when it is itself selected.
    if (!rows.isEmpty()) {
        index = rows.first();
    } else if (view.currentIndex().isValid() && selection->isSelected(view.currentIndex())) {
        index = view.currentIndex();
    }
    // Maps down one proxy at a time until the model is not a proxy. A filter over a sort over the
    // model takes two steps.
    while (index.isValid()) {
        const auto* proxy = qobject_cast<const QAbstractProxyModel*>(index.model());
        if (!proxy) break;
        index = proxy->mapToSource(index);
    }
    return index.isValid() ? index.row() : -1;
}

void WaitForWorker(QProgressDialog& progress, const std::function<bool()>& finished,
                   const std::function<void()>& poll) {
    progress.setWindowModality(Qt::WindowModal);
    // The dialog only appears if the wait lasts more than 500 ms.
    progress.setMinimumDuration(500);
    QEventLoop wait;
    QTimer timer;
    // Every 50 ms the loop polls, then quits once the worker reports it is finished. The lambda
    // captures `wait` and `timer` by reference, which is sound because both outlive exec().
    QObject::connect(&timer, &QTimer::timeout, &wait, [&] {
        if (poll) poll();
        if (finished()) wait.quit();
    });
    timer.start(50);
    // Checking first means an already finished worker never enters the loop or waits for the first
    // tick.
    if (!finished()) wait.exec();
}

}  // namespace tessaly
