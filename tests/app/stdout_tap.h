#pragma once
// Taps the process's standard output: everything written to file descriptor
// 1 while the tap exists is kept (and still passed on to the original
// output), so that a test can wait for lines that code it loaded prints,
// such as the key lines of the printing keyboard.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

class StdoutTap {
 public:
  StdoutTap();
  // Puts the original output back and ends the copying thread.
  ~StdoutTap();
  StdoutTap(const StdoutTap&) = delete;
  StdoutTap& operator=(const StdoutTap&) = delete;

  bool active() const { return reader_.joinable(); }
  // Waits until the text seen so far contains `needle`; false after `limit`.
  bool wait_for(std::string_view needle, std::chrono::milliseconds limit);
  std::string text() const;

 private:
  void copy(int from);

  int original_ = -1;
  int write_end_ = -1;
  std::thread reader_;
  mutable std::mutex mutex_;
  std::condition_variable grown_;
  std::string text_;
};
