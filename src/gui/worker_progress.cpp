#include "gui/worker_progress.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

namespace tessaly {

void WaitForWorker(QWidget& parent, const char* name, const QString& title, int maximum,
                   const std::atomic<bool>& finished, const std::function<ProgressShown()>& shown,
                   const std::function<void()>& stop) {
    QProgressDialog progress(shown().label, stop ? QObject::tr("Stop") : QString(), 0, maximum,
                             &parent);
    progress.setObjectName(QString::fromLatin1(name));
    progress.setWindowTitle(title);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    QEventLoop wait;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &wait, [&] {
        const ProgressShown now = shown();
        progress.setValue(now.value);
        progress.setLabelText(now.label);
        if (stop && progress.wasCanceled()) stop();
        if (finished.load(std::memory_order_acquire)) wait.quit();
    });
    poll.start(50);
    if (!finished.load(std::memory_order_acquire)) wait.exec();
    progress.reset();
}

}  // namespace tessaly
