#include "stop_watcher.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <system_error>
#include <thread>

// One thread waits on standard input, the stop signals and a wake-up from
// the destructor together, so the destructor can end it and join it: nothing
// of the watcher runs after it is gone.
struct StopWatcher::Watch {
  std::function<void()> onStop;
  int signals = -1;
  int wake = -1;
  std::thread thread;

  ~Watch() {
    if (signals >= 0) close(signals);
    if (wake >= 0) close(wake);
  }

  void run() {
    pollfd fds[3] = {{STDIN_FILENO, POLLIN, 0}, {signals, POLLIN, 0}, {wake, POLLIN, 0}};
    for (;;) {
      if (poll(fds, 3, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[2].revents) return;
      if (fds[1].revents) break;
      if (fds[0].revents) {
        // The input's bytes mean nothing; its end (or a failed read, or no
        // input at all) asks for the stop.
        char buffer[512];
        const auto n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) break;
      }
    }
    onStop();
  }
};

StopWatcher::StopWatcher(std::function<void()> onStop) : watch_(std::make_unique<Watch>()) {
  watch_->onStop = std::move(onStop);
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  watch_->signals = signalfd(-1, &stopSignals, SFD_CLOEXEC);
  if (watch_->signals < 0) throw std::system_error(errno, std::generic_category(), "signalfd");
  watch_->wake = eventfd(0, EFD_CLOEXEC);
  if (watch_->wake < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
  watch_->thread = std::thread([watch = watch_.get()] { watch->run(); });
}

StopWatcher::~StopWatcher() {
  const std::uint64_t one = 1;
  [[maybe_unused]] auto written = write(watch_->wake, &one, sizeof one);
  watch_->thread.join();
}
