/*
 * Shows a running read's progress in a status-bar progress bar that stays hidden until show() is
 * given visible controls. start() polls once and then starts a 100 ms timer that keeps calling the
 * caller's poll callback until stop(). show() draws whatever ProgressControls it gets: files read
 * of all files when a file count is set, and KiB read of the total otherwise.
 */
#include "gui/read_progress.h"

#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

#include "core/ui/texts.h"
#include "gui/ui_text.h"

namespace tessaly {

ReadProgress::ReadProgress(QStatusBar& bar, std::function<void()> poll)
    : QObject(&bar), poll_(std::move(poll)) {
    bar_ = new QProgressBar(&bar);
    bar_->setObjectName("prgRead");
    bar_->setMaximumWidth(260);
    bar_->setVisible(false);
    bar.addPermanentWidget(bar_);
    timer_ = new QTimer(this);
    timer_->setInterval(100);
    connect(timer_, &QTimer::timeout, this, [this] { poll_(); });
}

void ReadProgress::start() {
    // Polling before the timer starts lets the bar show the read at once rather than 100 ms later.
    poll_();
    timer_->start();
}

void ReadProgress::stop() { timer_->stop(); }

void ReadProgress::show(const ProgressControls& p) {
    bar_->setVisible(p.visible);
    if (!p.visible) return;
    if (p.files > 0) {
        // Read all: files read of the files, with the records so far.
        bar_->setRange(0, static_cast<int>(std::min<std::size_t>(p.files, INT_MAX)));
        bar_->setValue(static_cast<int>(std::min<std::size_t>(p.file, INT_MAX)));
        bar_->setFormat(UiText(texts::kReadingFile) +
                        UiText(texts::kFileOf).arg(p.file).arg(p.files).arg(p.records));
        return;
    }
    // KiB, so that a file of any size fits the bar's int.
    bar_->setRange(0, static_cast<int>(std::min<std::uint64_t>(p.total / 1024 + 1, INT_MAX)));
    bar_->setValue(static_cast<int>(std::min<std::uint64_t>(p.done / 1024, INT_MAX)));
    bar_->setFormat(UiText(texts::kReadProgress) +
                    UiText(texts::kProgressOf).arg(p.done / 1024).arg(p.total / 1024));
}

}  // namespace tessaly
