#pragma once

#include <QDateTime>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <utility>

#include "core/records/record_list.h"

namespace tessaly {

// Records per hour or day as bars on a square-root scale. Hovering a bar
// shows its time and count; dragging across bars chooses a time range; a
// click that does not drag clears it. From the keyboard: Left, Right, Home,
// End, Page Up and Page Down move the cursor bar, with Shift they stretch the
// range to it, Space or Enter chooses the cursor bar alone, Escape clears.
class TimelineBar final : public QWidget {
    Q_OBJECT
  public:
    explicit TimelineBar(QWidget* parent = nullptr);
    void setTimeline(Timeline timeline);
    // The zone its times are written in: nullopt for UTC, else seconds ahead
    // of UTC (the bars stay whole hours and days of UTC).
    void setZone(std::optional<std::int64_t> secondsAheadOfUtc);
    const Timeline& timeline() const { return timeline_; }
    // The chosen range (UTC seconds, end excluded), if any.
    std::optional<std::pair<std::int64_t, std::int64_t>> range() const;
    // Chooses the bars from `first` to `last` as a drag would; clearRange() as
    // a click would.
    void chooseBars(std::size_t first, std::size_t last);
    void clearRange();
    // The chosen range written out with its record count, in the zone shown;
    // empty when none is chosen.
    QString rangeText() const;
    std::size_t cursorBar() const { return cursor_; }
    QSize sizeHint() const override;

  signals:
    void rangeChanged();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // Where the bars are drawn: inside the border, below the dates.
    QRect plot() const;
    QFont smallFont() const;
    void moveCursor(std::size_t bar, bool stretch);
    std::optional<std::size_t> barAt(int x) const;
    QString barText(std::size_t bar) const;

    QDateTime at(std::int64_t utcSeconds) const;
    QString zoneName() const;

    Timeline timeline_;
    std::optional<std::int64_t> zone_;
    std::optional<std::size_t> pressBar_;
    bool dragged_ = false;
    std::optional<std::pair<std::size_t, std::size_t>> chosen_;
    std::size_t cursor_ = 0;
    std::size_t anchor_ = 0;  // where a Shift+arrow range starts
};

}  // namespace tessaly
