#pragma once
// A thread that runs one EventLoop: the engine's UI thread.

#include <thread>

#include "plovren/event_loop.h"

namespace plovren {

class UiThread {
 public:
  UiThread();
  ~UiThread();  // stops the loop and joins
  UiThread(const UiThread&) = delete;
  UiThread& operator=(const UiThread&) = delete;

  EventLoop& loop() { return loop_; }
  // Stops the loop after the handler in progress and waits for the thread.
  // Safe to call twice.
  void stop();

 private:
  EventLoop loop_;
  std::thread thread_;
};

}  // namespace plovren
