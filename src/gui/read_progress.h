#pragma once

#include <QObject>
#include <functional>

#include "core/app/session.h"

class QProgressBar;
class QStatusBar;
class QTimer;

namespace tessaly {

// The progress bar of a running read at the right of the status bar: bytes
// read of the file's size, as the session says. While a read runs, `poll` is
// called every 100 ms to hand the session how far the read has come.
class ReadProgress final : public QObject {
    Q_OBJECT
  public:
    ReadProgress(QStatusBar& bar, std::function<void()> poll);

    // Polls at once, then every 100 ms until stop().
    void start();
    void stop();
    void show(const ProgressControls& progress);

  private:
    QProgressBar* bar_ = nullptr;
    QTimer* timer_ = nullptr;
    std::function<void()> poll_;
};

}  // namespace tessaly
