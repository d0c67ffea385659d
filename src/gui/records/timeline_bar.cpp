/*
 * Draws the record counts of a Timeline as a bar chart, one bar per step of timeline_.step seconds
 * from timeline_.start, and lets the user choose a run of bars with the mouse or the keyboard.
 * chosen_ holds the first and last chosen bar, both inclusive, and range() turns them into
 * seconds. A mouse press keeps pressBar_; moves while the button is held update chosen_ live; the
 * release commits through chooseBars or clears through clearRange. Only those two emit
 * rangeChanged. Keys move cursor_, and Shift stretches the choice from anchor_. zone_ changes only
 * the dates shown, never the bars.
 */
#include "gui/records/timeline_bar.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimeZone>
#include <QToolTip>
#include <algorithm>

#include "core/ui/count_text.h"
#include "core/ui/texts.h"
#include "core/ui/timeline_text.h"
#include "gui/ui_text.h"

namespace tessaly {

TimelineBar::TimelineBar(QWidget* parent) : QWidget(parent) {
    setObjectName("timelineRecords");
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(56);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize TimelineBar::sizeHint() const { return {400, 64}; }

// Old bar indices mean nothing on a new timeline, so the choice, the press and the cursor all
// reset; this clears chosen_ without emitting rangeChanged.
void TimelineBar::setTimeline(Timeline timeline) {
    timeline_ = std::move(timeline);
    chosen_.reset();
    pressBar_.reset();
    cursor_ = anchor_ = 0;
    update();
}

void TimelineBar::setZone(std::optional<std::int64_t> secondsAheadOfUtc) {
    zone_ = secondsAheadOfUtc;
    update();
}

// zone_ is an offset in seconds ahead of UTC; with none, times show in UTC.
QDateTime TimelineBar::at(std::int64_t utcSeconds) const {
    return QDateTime::fromSecsSinceEpoch(
        utcSeconds, zone_ ? QTimeZone(static_cast<int>(*zone_)) : QTimeZone::utc());
}

QString TimelineBar::zoneName() const { return UiText(ZoneName(zone_)); }

// Half-open span in seconds: with start 1000, step 3600 and bars 2..3 chosen, the range is [8200,
// 15400), the end being the start of bar 4.
std::optional<std::pair<std::int64_t, std::int64_t>> TimelineBar::range() const {
    if (!chosen_) return std::nullopt;
    const auto [first, last] = *chosen_;
    return std::make_pair(timeline_.start + static_cast<std::int64_t>(first) * timeline_.step,
                          timeline_.start + static_cast<std::int64_t>(last + 1) * timeline_.step);
}

// The arguments may come in either order and are clamped to the last bar: first 5 and last 2 on 4
// bars give (2, 3). On an empty timeline nothing changes and no signal fires.
void TimelineBar::chooseBars(std::size_t first, std::size_t last) {
    if (timeline_.counts.empty()) return;
    const std::size_t end = timeline_.counts.size() - 1;
    chosen_ = std::make_pair(std::min({first, last, end}), std::min(std::max(first, last), end));
    update();
    emit rangeChanged();
}

// Returning early when nothing is chosen keeps rangeChanged from firing for a click that changes
// nothing.
void TimelineBar::clearRange() {
    if (!chosen_) return;
    chosen_.reset();
    update();
    emit rangeChanged();
}

QString TimelineBar::rangeText() const {
    if (!chosen_) return {};
    return UiText(TimelineRangeText(timeline_, chosen_->first, chosen_->second, zone_));
}

QRect TimelineBar::plot() const {
    // The dates take the top line in small print; the bars keep off the
    // border by two pixels on every side.
    const int top = QFontMetrics(smallFont()).height() + 3;
    return rect().adjusted(3, top, -3, -3);
}

// Maps a pixel column to a bar in proportion, clamping x so that points left or right of the plot
// give the first or last bar. With a 200 px plot and 50 bars, offset 150 gives bar 37.
std::optional<std::size_t> TimelineBar::barAt(int x) const {
    const std::size_t bars = timeline_.counts.size();
    const QRect area = plot();
    if (bars == 0 || area.width() <= 0) return std::nullopt;
    const int clamped = std::clamp(x - area.left(), 0, area.width() - 1);
    return static_cast<std::size_t>(static_cast<double>(clamped) * static_cast<double>(bars) /
                                    area.width());
}

// Tooltip text: hourly bars show the minute and zone, daily bars the date, and longer steps add
// their count of days.
QString TimelineBar::barText(std::size_t bar) const {
    const std::int64_t start = timeline_.start + static_cast<std::int64_t>(bar) * timeline_.step;
    const QString when =
        timeline_.step == 3600
            ? at(start).toString(QStringLiteral("yyyy-MM-dd HH:mm")) +
                  UiText(texts::kTimelineZone).arg(zoneName())
            : at(start).toString(QStringLiteral("yyyy-MM-dd")) +
                  (timeline_.step > 86400 ? UiText(texts::kTimelineDays).arg(timeline_.step / 86400)
                                          : QString());
    return when + UiText(texts::kTimelineRecords).arg(UiText(GroupedCount(timeline_.counts[bar])));
}

QFont TimelineBar::smallFont() const {
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    return small;
}

void TimelineBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    p.setPen(hasFocus() ? palette().highlight().color() : palette().mid().color());
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const std::size_t bars = timeline_.counts.size();
    // With no bars or no non-zero count, only the background and border are drawn.
    if (bars == 0 || timeline_.highest == 0) return;
    const QRect area = plot();
    const int w = area.width();
    const int h = area.height();
    if (w <= 0 || h <= 0) return;
    // One pass over the pixel columns: each shows the highest bar it covers,
    // so a million records or a hundred thousand bars draw as fast as ten.
    for (int x = 0; x < w; ++x) {
        // Column x covers bars [from, to). When there are fewer bars than columns, to is raised to
        // from + 1 so the column still shows one bar: with 200 columns and 50 bars, column 0
        // covers bar 0 alone.
        const auto from = static_cast<std::size_t>(static_cast<double>(x) * bars / w);
        auto to = static_cast<std::size_t>(static_cast<double>(x + 1) * bars / w);
        to = std::max(to, from + 1);
        std::uint32_t high = 0;
        for (std::size_t b = from; b < to && b < bars; ++b)
            high = std::max(high, timeline_.counts[b]);
        // A column is shaded when any bar it covers lies inside the chosen range.
        const bool inRange = chosen_ && from <= chosen_->second && to - 1 >= chosen_->first;
        if (inRange) p.fillRect(area.left() + x, area.top(), 1, h, QColor(255, 244, 190));
        if (hasFocus() && from <= cursor_ && cursor_ < to)
            p.fillRect(area.left() + x, area.top(), 1, h,
                       palette().highlight().color().lighter(170));
        const int barHeight = TimelineBarHeight(high, timeline_.highest, h);
        // Wide bars keep a pixel between them, so that neighbours read apart.
        const bool gap = static_cast<std::size_t>(w) >= 4 * bars &&
                         static_cast<std::size_t>(static_cast<double>(x + 1) * bars / w) > from;
        if (barHeight == 0 || gap) continue;
        p.fillRect(area.left() + x, area.bottom() + 1 - barHeight, 1, barHeight,
                   inRange ? QColor(200, 120, 0) : QColor(60, 100, 170));
    }
    // Where the bars begin and end, and the scale, in small print above them.
    p.setFont(smallFont());
    p.setPen(palette().text().color());
    const auto day = [this](std::int64_t seconds) {
        return at(seconds).toString(QStringLiteral("yyyy-MM-dd"));
    };
    // The last second the final bar covers, so that the right-hand label names the day the chart
    // ends on.
    const std::int64_t end = timeline_.start + static_cast<std::int64_t>(bars) * timeline_.step - 1;
    const QRect text(area.left() + 1, 1, area.width() - 2, area.top() - 1);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, day(timeline_.start));
    p.drawText(
        text, Qt::AlignRight | Qt::AlignVCenter,
        day(end) + UiText(timeline_.step == 3600 ? texts::kTimelinePerHour : texts::kTimelinePerDay)
                       .arg(zoneName()));
}

// Without stretch the anchor follows the cursor, and only the focus marker moves. With stretch the
// choice runs from the anchor to the cursor and rangeChanged is emitted.
void TimelineBar::moveCursor(std::size_t bar, bool stretch) {
    if (timeline_.counts.empty()) return;
    cursor_ = std::min(bar, timeline_.counts.size() - 1);
    if (stretch) {
        chooseBars(anchor_, cursor_);
    } else {
        anchor_ = cursor_;
        update();
    }
}

void TimelineBar::keyPressEvent(QKeyEvent* event) {
    const std::size_t bars = timeline_.counts.size();
    if (bars == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    const bool stretch = event->modifiers() & Qt::ShiftModifier;
    // A page is a day of hourly bars, else a tenth of the timeline.
    const std::size_t page = timeline_.step == 3600 ? 24 : std::max<std::size_t>(1, bars / 10);
    switch (event->key()) {
        case Qt::Key_Left:
            // Left stops at bar 0, and Right past the end is held at the last bar by moveCursor.
            moveCursor(cursor_ > 0 ? cursor_ - 1 : 0, stretch);
            break;
        case Qt::Key_Right:
            moveCursor(cursor_ + 1, stretch);
            break;
        case Qt::Key_PageUp:
            moveCursor(cursor_ > page ? cursor_ - page : 0, stretch);
            break;
        case Qt::Key_PageDown:
            moveCursor(cursor_ + page, stretch);
            break;
        case Qt::Key_Home:
            moveCursor(0, stretch);
            break;
        case Qt::Key_End:
            moveCursor(bars - 1, stretch);
            break;
        // Chooses the cursor's bar alone and restarts the anchor there, so a later Shift move
        // stretches from it.
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            anchor_ = cursor_;
            chooseBars(cursor_, cursor_);
            break;
        case Qt::Key_Escape:
        case Qt::Key_Delete:
            // With nothing chosen, Escape and Delete go on to the base class rather than being
            // accepted.
            if (!chosen_) {
                QWidget::keyPressEvent(event);
                return;
            }
            clearRange();
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    event->accept();
}

void TimelineBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressBar_ = barAt(static_cast<int>(event->position().x()));
    // A press only marks where a drag starts; the choice is left as it was until the mouse moves
    // or is released.
    if (pressBar_) cursor_ = anchor_ = *pressBar_;
    dragged_ = false;
}

void TimelineBar::mouseMoveEvent(QMouseEvent* event) {
    const auto bar = barAt(static_cast<int>(event->position().x()));
    if (bar) QToolTip::showText(event->globalPosition().toPoint(), barText(*bar), this);
    // During a drag, chosen_ follows the mouse and is repainted, but rangeChanged waits for the
    // release.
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
    // A press and release without a drag in between clears the choice. A drag commits through
    // chooseBars. Because barAt clamps, a release outside the plot still ends on the first or last
    // bar.
    if (dragged_ && bar) {
        chooseBars(pressed, *bar);
    } else {
        clearRange();
    }
}

}  // namespace tessaly
