#pragma once
// MLog: the application's diagnostic log; CustomPrinter: its line layout.
//
// Diagnostics are off in this application: MLog::init() sets debug to false
// and nothing sets it back, so MLog::d/i/w/e write nothing, whatever the
// build. Beneath that switch the log object itself only passes events in a
// development build (DevelopmentFilter). Failures that the user or operator
// must see are printed directly, not through MLog.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plovren_toolkit/log_printer.h"
#include "plovren_toolkit/logger.h"

// Lays an event out as "[level] time message", followed by the error and the
// stack trace on lines of their own, each of those lines indented.
class CustomPrinter : public plovren::LogPrinter {
 public:
  CustomPrinter(bool printLevel, bool printTime) : printLevel_(printLevel), printTime_(printTime) {}

  std::vector<std::string> print(const plovren::LogEvent& event) const override;

  bool printLevel() const { return printLevel_; }
  bool printTime() const { return printTime_; }

 private:
  bool printLevel_;
  bool printTime_;
};

class MLog {
 public:
  MLog() = delete;

  // The diagnostic switch; false after init().
  static inline bool debug = false;
  // The log object; null until init().
  static inline std::shared_ptr<plovren::Logger> logger;

  // Sets debug to false and builds a new log object (development-only
  // filter, CustomPrinter(true, true), console output, lowest level, active),
  // replacing any earlier one.
  static void init();

  // Diagnostic entry points, by level. They write only while debug is on
  // and the log object's filter passes the event.
  static void d(std::string_view message);
  static void i(std::string_view message);
  static void w(std::string_view message);
  static void e(std::string_view message, std::string_view error = {});
};
