#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <functional>
#include <string>

class QAbstractItemView;
class QProgressDialog;
class QKeyEvent;
class QMouseEvent;

namespace tessaly {

// A report-style list: rows of uniform height with column headers. Built on
// a table view, which keeps no per-row layout, so a million rows cost no more
// to append than a hundred.
class ReportList final : public QTableView {
    Q_OBJECT
  public:
    explicit ReportList(QWidget* parent = nullptr);
    QHeaderView* header() const { return horizontalHeader(); }

    // What the pointer over a cell shows: the model's tooltip when it gives
    // one, else the cell's whole text where the list cuts it; "" when the
    // text is whole on screen.
    QString toolTipFor(const QModelIndex& index) const;

  protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    bool viewportEvent(QEvent* event) override;
};

// A label that acts as a button or a tab: it reports a left click, the
// pointer over it and the pointer leaving it.
class ClickLabel final : public QLabel {
    Q_OBJECT
  public:
    using QLabel::QLabel;

    // Makes the label a button for the keyboard and assistive tools: Tab
    // reaches it, it draws a focus frame, Space and Enter click it, and it is
    // a button named `name` (its caption when empty) with `description`.
    void makeButton(const QString& name, const QString& description);
    bool isButton() const { return button_; }
    void click() { emit clicked(); }

  signals:
    void clicked();
    void hovered();
    void left();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    bool button_ = false;
};

// A status or count text on one line that never runs past its width nor
// over what stands beside it: where its text does not fit it is drawn cut
// with an ellipsis (at its end, or in its middle for a path whose end
// matters), and its tooltip then gives the whole text. It asks for its whole
// text's width but gives way down to a few characters. text() is always the
// whole text.
class ElidedLabel final : public QLabel {
    Q_OBJECT
  public:
    explicit ElidedLabel(QWidget* parent = nullptr, Qt::TextElideMode mode = Qt::ElideRight);

    // The text as drawn at the label's present width.
    QString shownText() const;
    QSize minimumSizeHint() const override;

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    Qt::TextElideMode mode_;
};

// The width a label gives `text` on one line, as its size hint counts it,
// in its own font or in `font`.
int TextWidth(const QLabel& label, const QString& text, const QFont* font = nullptr);

// The window's background colour, and a widget's background and text colours.
QColor WindowBackground();
void SetColours(QWidget& widget, const QColor& background, const QColor& text);

// A tab caption or a button of the window, a child of `parent` named `name`:
// centred, with the pointing hand, in the window's colours; a `boxed` one
// (a button) in Verdana inside a box, a tab's in MS Sans Serif.
ClickLabel* MakeClickLabel(QWidget& parent, const char* name, const QString& caption, double points,
                           bool boxed);

// A field holding a native path (bytes on POSIX). It shows the path as text;
// for as long as it shows it unchanged, path() gives back the very bytes set,
// so a path that is not valid text is walked and stored again byte for byte.
// An edited field is taken as typed.
class PathField final : public QLineEdit {
    Q_OBJECT
  public:
    using QLineEdit::QLineEdit;
    void setPath(const std::string& nativePath);
    std::string path() const;

  private:
    std::string path_;
    QString shown_;
};

// What a key pressed on a list asks for: its popup (the menu key, or
// Shift+F10), what its row opens (Enter, on a list where it opens one), or
// nothing of the window's (the list's own keys: arrows, Home, End, pages,
// type-ahead).
enum class ListKey { Popup, View, Other };
ListKey ListKeyOf(const QKeyEvent& event, bool enterOpens);

// Whether a press is of the right button alone: the press that opens a list's
// popup.
bool IsRightButtonAlone(const QMouseEvent& event);
// How the Files and Contents lists take a press on their viewport: a disabled
// list takes it and does nothing; the right button alone selects the row
// under the pointer, as list controls do, and calls `popup` at the press's
// screen position. True when the press is taken (the list never sees it).
bool TakeListPress(QAbstractItemView& view, const QMouseEvent& press,
                   const std::function<void(const QPoint& globalPos)>& popup);
// Where a popup opened from the keyboard shows: under the list's current row,
// else near its top left; a screen position.
QPoint KeyboardPopupPoint(const QAbstractItemView& view);

// The row of the list's own model that the view's selected row shows, found
// through every proxy (sort, filter) between the view and that model; -1
// when no row is selected. Commands take their row from here, never from the
// view's row number.
int SelectedSourceRow(const QAbstractItemView& view);

// Shows `progress` window-modal (after half a second) while a worker runs:
// every 50 ms `poll` updates it, until `finished` says the worker is done.
void WaitForWorker(QProgressDialog& progress, const std::function<bool()>& finished,
                   const std::function<void()>& poll = {});

}  // namespace tessaly
