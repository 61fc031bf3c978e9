#pragma once
// The platform thread of the Windows host is its main thread with its message
// loop: work is posted to a message-only window that the loop dispatches.

#include <windows.h>

#include <memory>

#include "plovren/platform_runner.h"

namespace plovren {

class Win32PlatformRunner : public PlatformRunner {
 public:
  // Must be created on the thread that runs the message loop.
  Win32PlatformRunner();
  ~Win32PlatformRunner() override;
  void post(std::function<void()> fn) override;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  HWND window_ = nullptr;
};

}  // namespace plovren
