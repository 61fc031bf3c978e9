#pragma once
// The platform thread of the Windows host is its main thread with its message
// loop: work waits in a QueuePlatformRunner, and each post() wakes the loop
// with a message to a message-only window, which runs the queue.

#include <windows.h>

#include "plovren/platform_runner.h"

namespace plovren {

class Win32PlatformRunner : public PlatformRunner {
 public:
  // Must be created on the thread that runs the message loop.
  Win32PlatformRunner();
  // Runs what is still queued.
  ~Win32PlatformRunner() override;
  void post(std::function<void()> fn) override;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  HWND window_ = nullptr;
  QueuePlatformRunner queue_;
};

}  // namespace plovren
