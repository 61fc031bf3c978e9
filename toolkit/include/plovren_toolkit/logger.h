#pragma once
// A log object: a filter decides whether an event passes, a printer turns it
// into lines and an output writes them. An inactive logger drops everything.

#include <memory>
#include <string_view>

#include "plovren_toolkit/log_event.h"
#include "plovren_toolkit/log_filter.h"
#include "plovren_toolkit/log_output.h"
#include "plovren_toolkit/log_printer.h"

namespace plovren {

class Logger {
 public:
  Logger(std::unique_ptr<LogFilter> filter, std::unique_ptr<LogPrinter> printer, std::unique_ptr<LogOutput> output,
         LogLevel level = LogLevel::trace, bool active = true);

  // Builds an event stamped with the current time and logs it.
  void log(LogLevel level, std::string_view message, std::string_view error = {}, std::string_view stack_trace = {});
  void log(const LogEvent& event);

  LogLevel level() const { return level_; }
  void set_level(LogLevel level) { level_ = level; }
  bool active() const { return active_; }
  void set_active(bool active) { active_ = active; }

  const LogFilter& filter() const { return *filter_; }
  const LogPrinter& printer() const { return *printer_; }
  const LogOutput& output() const { return *output_; }

 private:
  std::unique_ptr<LogFilter> filter_;
  std::unique_ptr<LogPrinter> printer_;
  std::unique_ptr<LogOutput> output_;
  LogLevel level_;
  bool active_;
};

}  // namespace plovren
