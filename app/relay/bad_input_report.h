#pragma once
// BadInputReport: what one connection sent that the relay could not use, on
// the console at a bounded rate.
//
// A client sending junk must not fill the console (nor the disk behind it):
// the first report of a connection is written at once, later ones at most
// one per interval, each written one preceded by a count of those left out
// since the last. Lines go through
// plovren::write_console_line, so a console nobody reads never holds the
// relay up.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

class BadInputReport {
 public:
  using Clock = std::chrono::steady_clock;

  explicit BadInputReport(std::string peer, std::chrono::nanoseconds interval = std::chrono::seconds(1))
      : peer_(std::move(peer)), interval_(interval) {}
  BadInputReport(const BadInputReport&) = delete;
  BadInputReport& operator=(const BadInputReport&) = delete;

  // One bad input: `line` is the whole console line.
  void report(std::string_view line, Clock::time_point now = Clock::now());

  std::size_t untold() const { return untold_; }

 private:
  std::string peer_;
  std::chrono::nanoseconds interval_;
  bool any_ = false;
  Clock::time_point lastWritten_{};
  std::size_t untold_ = 0;
};
