#pragma once
// What ends relay_console: the end of its standard input, Ctrl+C or SIGTERM
// (on Windows Ctrl+C, Ctrl+Break or the console's close). Each comes on a
// thread other than main's; the watcher hands the first one to a callback
// and, once it is destroyed, hands on none, so the callback may refer to
// anything that outlives the watcher.

#include <functional>
#include <memory>

class StopWatcher {
 public:
  // Starts watching. onStop is called at most once, on another thread, at
  // the first request. On Linux SIGINT and SIGTERM are blocked in the calling
  // thread (and taken from a signal descriptor): make the watcher before any
  // other thread, since threads inherit the mask.
  explicit StopWatcher(std::function<void()> onStop);
  // When this returns, onStop is neither running nor called any more.
  ~StopWatcher();
  StopWatcher(const StopWatcher&) = delete;
  StopWatcher& operator=(const StopWatcher&) = delete;

 private:
  struct Watch;
  std::unique_ptr<Watch> watch_;
};
