#pragma once

#include <QString>
#include <atomic>
#include <functional>

class QWidget;

namespace tessaly {

// What a progress window shows of a worker's job: how far (of its maximum)
// and the text above the bar.
struct ProgressShown {
    int value = 0;
    QString label;
};

// Shows a window-modal progress window over `parent` (object name `name`,
// title `title`, a bar from 0 to `maximum` and a Stop button) until the
// worker sets `finished`, asking `shown` what to show every 50 ms; Stop calls
// `stop`, once or more, and the window stays until the worker has finished
// (without `stop`, a job that cannot stop: no Stop button). The window
// appears only when the job lasts over half a second.
void WaitForWorker(QWidget& parent, const char* name, const QString& title, int maximum,
                   const std::atomic<bool>& finished, const std::function<ProgressShown()>& shown,
                   const std::function<void()>& stop);

}  // namespace tessaly
