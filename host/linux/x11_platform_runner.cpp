/*
 * Joins X events and posted work in one blocking wait: posting queues the function, and a byte in
 * the pipe ends the poll.
 */
#include "x11_platform_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

X11PlatformRunner::X11PlatformRunner() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    wake_read_ = fds[0];
    wake_write_ = fds[1];
  }
}

X11PlatformRunner::~X11PlatformRunner() {
  // Queued work runs before the pipe closes, since it may post again.
  drain();
  if (wake_read_ >= 0) close(wake_read_);
  if (wake_write_ >= 0) close(wake_write_);
}

void X11PlatformRunner::post(std::function<void()> fn) { queue_.post(std::move(fn)); }

void X11PlatformRunner::wake() {
  const char byte = 1;
  [[maybe_unused]] auto written = write(wake_write_, &byte, 1);  // a full pipe is already a pending wake-up
}

void X11PlatformRunner::wait_and_run(int x_connection_fd) {
  pollfd fds[2] = {{x_connection_fd, POLLIN, 0}, {wake_read_, POLLIN, 0}};
  poll(fds, 2, -1);
  if (fds[1].revents & POLLIN) {
    char buffer[64];
    // Emptied before the queue runs, so a post made meanwhile leaves a byte that ends the next
    // poll at once.
    while (read(wake_read_, buffer, sizeof buffer) > 0) {
    }
  }
  drain();
}

void X11PlatformRunner::drain() { queue_.run_queued(); }
