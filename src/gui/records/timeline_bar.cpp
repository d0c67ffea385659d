#include "gui/records/timeline_bar.h"

#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>
#include <QTimeZone>
#include <QToolTip>
#include <algorithm>

#include "core/ui/texts.h"
#include "gui/ui_text.h"

namespace tessaly {

TimelineBar::TimelineBar(QWidget* parent) : QWidget(parent) {
    setObjectName("timelineRecords");
    setMouseTracking(true);
    setMinimumHeight(48);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize TimelineBar::sizeHint() const { return {400, 56}; }

void TimelineBar::setTimeline(Timeline timeline) {
    timeline_ = std::move(timeline);
    chosen_.reset();
    pressBar_.reset();
    update();
}

std::optional<std::pair<std::int64_t, std::int64_t>> TimelineBar::range() const {
    if (!chosen_) return std::nullopt;
    const auto [first, last] = *chosen_;
    return std::make_pair(timeline_.start + static_cast<std::int64_t>(first) * timeline_.step,
                          timeline_.start + static_cast<std::int64_t>(last + 1) * timeline_.step);
}

void TimelineBar::chooseBars(std::size_t first, std::size_t last) {
    if (timeline_.counts.empty()) return;
    const std::size_t end = timeline_.counts.size() - 1;
    chosen_ = std::make_pair(std::min({first, last, end}), std::min(std::max(first, last), end));
    update();
    emit rangeChanged();
}

void TimelineBar::clearRange() {
    if (!chosen_) return;
    chosen_.reset();
    update();
    emit rangeChanged();
}

std::optional<std::size_t> TimelineBar::barAt(int x) const {
    const std::size_t bars = timeline_.counts.size();
    if (bars == 0 || width() <= 0) return std::nullopt;
    const int clamped = std::clamp(x, 0, width() - 1);
    return static_cast<std::size_t>(static_cast<double>(clamped) * static_cast<double>(bars) /
                                    width());
}

QString TimelineBar::barText(std::size_t bar) const {
    const std::int64_t start = timeline_.start + static_cast<std::int64_t>(bar) * timeline_.step;
    const QDateTime at = QDateTime::fromSecsSinceEpoch(start, QTimeZone::utc());
    const QString when =
        timeline_.step == 3600
            ? at.toString(QStringLiteral("yyyy-MM-dd HH:00")) + UiText(texts::kTimelineUtc)
            : at.toString(QStringLiteral("yyyy-MM-dd")) +
                  (timeline_.step > 86400 ? UiText(texts::kTimelineDays).arg(timeline_.step / 86400)
                                          : QString());
    return when + UiText(texts::kTimelineRecords).arg(timeline_.counts[bar]);
}

void TimelineBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    p.setPen(palette().mid().color());
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const std::size_t bars = timeline_.counts.size();
    if (bars == 0 || timeline_.highest == 0) return;
    const int w = width();
    const int h = height() - 4;
    // One pass over the pixel columns: each shows the highest bar it covers,
    // so a million records or a hundred thousand bars draw as fast as ten.
    for (int x = 0; x < w; ++x) {
        const auto from = static_cast<std::size_t>(static_cast<double>(x) * bars / w);
        auto to = static_cast<std::size_t>(static_cast<double>(x + 1) * bars / w);
        to = std::max(to, from + 1);
        std::uint32_t high = 0;
        for (std::size_t b = from; b < to && b < bars; ++b)
            high = std::max(high, timeline_.counts[b]);
        const bool inRange = chosen_ && from <= chosen_->second && to - 1 >= chosen_->first;
        if (inRange) p.fillRect(x, 1, 1, height() - 2, QColor(255, 244, 190));
        if (high == 0) continue;
        const int barHeight =
            std::max(1, static_cast<int>(static_cast<double>(high) * h / timeline_.highest));
        p.fillRect(x, height() - 2 - barHeight, 1, barHeight,
                   inRange ? QColor(200, 120, 0) : QColor(60, 100, 170));
    }
    // Where the bars begin and end, in small print at the top corners.
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    p.setFont(small);
    p.setPen(palette().text().color());
    const auto day = [](std::int64_t seconds) {
        return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc())
            .toString(QStringLiteral("yyyy-MM-dd"));
    };
    const std::int64_t end = timeline_.start + static_cast<std::int64_t>(bars) * timeline_.step - 1;
    const QRect text = rect().adjusted(4, 2, -4, -2);
    p.drawText(text, Qt::AlignLeft | Qt::AlignTop, day(timeline_.start));
    p.drawText(text, Qt::AlignRight | Qt::AlignTop,
               day(end) + UiText(timeline_.step == 3600 ? texts::kTimelinePerHour
                                                        : texts::kTimelinePerDay));
}

void TimelineBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressBar_ = barAt(static_cast<int>(event->position().x()));
    dragged_ = false;
}

void TimelineBar::mouseMoveEvent(QMouseEvent* event) {
    const auto bar = barAt(static_cast<int>(event->position().x()));
    if (bar) QToolTip::showText(event->globalPosition().toPoint(), barText(*bar), this);
    if (pressBar_ && bar && (event->buttons() & Qt::LeftButton) && *bar != *pressBar_) {
        dragged_ = true;
        chosen_ = std::make_pair(std::min(*bar, *pressBar_), std::max(*bar, *pressBar_));
        update();
    }
}

void TimelineBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressBar_) return;
    const auto bar = barAt(static_cast<int>(event->position().x()));
    const std::size_t pressed = *pressBar_;
    pressBar_.reset();
    if (dragged_ && bar) {
        chooseBars(pressed, *bar);
    } else {
        clearRange();
    }
}

}  // namespace tessaly
