#include "stop_watcher.h"

#include <windows.h>

#include <cstdio>
#include <mutex>
#include <thread>

namespace {

// The console's control handler is a plain function, run on a thread the
// system makes, and a blocked read of standard input cannot be interrupted
// here, so its thread may outlive the watcher. Both reach the callback only
// through this pointer, under this lock; the destructor clears it. Neither
// has anything to destroy at exit.
std::mutex stopLock;
std::function<void()>* stopCall = nullptr;

void requestStop() {
  std::lock_guard lock(stopLock);
  if (!stopCall) return;
  auto call = std::move(*stopCall);
  stopCall = nullptr;
  call();
}

BOOL WINAPI onConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  requestStop();
  return TRUE;
}

}  // namespace

struct StopWatcher::Watch {
  std::function<void()> onStop;
};

StopWatcher::StopWatcher(std::function<void()> onStop) : watch_(std::make_unique<Watch>()) {
  watch_->onStop = std::move(onStop);
  {
    std::lock_guard lock(stopLock);
    stopCall = &watch_->onStop;
  }
  SetConsoleCtrlHandler(onConsoleEvent, TRUE);
  std::thread([] {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, stdin) != nullptr) {
    }
    requestStop();
  }).detach();
}

StopWatcher::~StopWatcher() {
  SetConsoleCtrlHandler(onConsoleEvent, FALSE);
  std::lock_guard lock(stopLock);
  stopCall = nullptr;
}
