#include "plovren/platform_runner.h"

namespace plovren {

QueuePlatformRunner::QueuePlatformRunner(std::function<void()> wake) : wake_(std::move(wake)) {}

void QueuePlatformRunner::post(std::function<void()> fn) {
  // All of it under the lock, the wake-ups included: as soon as the work can
  // be seen, run() may run it (a stop, say), return, and its caller destroy
  // the runner, so nothing of the runner may be touched after the unlock.
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(fn));
  work_.notify_one();
  if (wake_) wake_();
}

void QueuePlatformRunner::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return stopped_ || !queue_.empty(); });
    if (stopped_) {
      // A stop() that came before run() ends this run at once; the next
      // run() starts afresh.
      stopped_ = false;
      return;
    }
    auto fn = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    fn();
    lock.lock();
  }
}

void QueuePlatformRunner::stop() {
  // Notified under the lock for the same reason as in post().
  std::lock_guard lock(mutex_);
  stopped_ = true;
  work_.notify_all();
}

void QueuePlatformRunner::run_queued() {
  for (;;) {
    std::function<void()> fn;
    {
      std::lock_guard lock(mutex_);
      if (queue_.empty()) return;
      fn = std::move(queue_.front());
      queue_.pop_front();
    }
    fn();
  }
}

}  // namespace plovren
