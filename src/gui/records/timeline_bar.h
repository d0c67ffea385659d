#pragma once

#include <QWidget>
#include <cstdint>
#include <optional>
#include <utility>

#include "core/records/record_list.h"

namespace tessaly {

// Records per hour or day as bars. Hovering a bar shows its time and count;
// dragging across bars chooses a time range; a click that does not drag
// clears it.
class TimelineBar final : public QWidget {
    Q_OBJECT
  public:
    explicit TimelineBar(QWidget* parent = nullptr);
    void setTimeline(Timeline timeline);
    const Timeline& timeline() const { return timeline_; }
    // The chosen range (UTC seconds, end excluded), if any.
    std::optional<std::pair<std::int64_t, std::int64_t>> range() const;
    // Chooses the bars from `first` to `last` as a drag would; clearRange() as
    // a click would.
    void chooseBars(std::size_t first, std::size_t last);
    void clearRange();
    QSize sizeHint() const override;

  signals:
    void rangeChanged();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    std::optional<std::size_t> barAt(int x) const;
    QString barText(std::size_t bar) const;

    Timeline timeline_;
    std::optional<std::size_t> pressBar_;
    bool dragged_ = false;
    std::optional<std::pair<std::size_t, std::size_t>> chosen_;
};

}  // namespace tessaly
