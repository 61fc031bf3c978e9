#pragma once
// The Linux host's platform thread: its main thread, which waits on the X
// connection and on a wake-up pipe together, so that posted work and window
// events are handled by one loop without polling. The work itself is a
// QueuePlatformRunner's; this adds only the pipe that wakes the loop.

#include <functional>

#include "plovren/platform_runner.h"

class X11PlatformRunner : public plovren::PlatformRunner {
 public:
  X11PlatformRunner();
  // Runs what is still queued.
  ~X11PlatformRunner() override;
  void post(std::function<void()> fn) override;

  // Waits until the X connection (fd) has data or work was posted, then runs
  // the posted work. Returns after each wake-up.
  void wait_and_run(int x_connection_fd);
  // Runs what is still queued (at shutdown).
  void drain();

 private:
  void wake();

  int wake_read_ = -1, wake_write_ = -1;
  plovren::QueuePlatformRunner queue_{[this] { wake(); }};
};
