/*
 * Turns log calls into events and sends them through a filter, a printer and an output, in that
 * order. The text overload builds a timestamped event and hands it to the event overload, which
 * asks the filter before anything is formatted. The logger owns all three parts.
 */
#include "plovren_toolkit/logger.h"

#include <cassert>
#include <string>

namespace plovren {

const char* log_level_name(LogLevel level) {
  switch (level) {
    case LogLevel::trace:
      return "trace";
    case LogLevel::debug:
      return "debug";
    case LogLevel::info:
      return "info";
    case LogLevel::warning:
      return "warning";
    case LogLevel::error:
      return "error";
    case LogLevel::fatal:
      return "fatal";
    case LogLevel::off:
      return "off";
  }
  // Reached only by a value outside the enumerators, such as a cast integer. With no default
  // label, compilers can warn when a new level lacks a case.
  return "?";
}

Logger::Logger(std::unique_ptr<LogFilter> filter, std::unique_ptr<LogPrinter> printer,
               std::unique_ptr<LogOutput> output, LogLevel level, bool active)
    : filter_(std::move(filter)),
      printer_(std::move(printer)),
      output_(std::move(output)),
      level_(level),
      active_(active) {
  assert(filter_ && printer_ && output_ && "a Logger needs a filter, a printer and an output");
}

void Logger::log(LogLevel level, std::string_view message, std::string_view error, std::string_view stack_trace) {
  // Checked before the event is built so that a silent logger costs nothing.
  if (!active_) return;
  LogEvent event{level, std::string(message), std::string(error), std::string(stack_trace),
                 std::chrono::system_clock::now()};
  log(event);
}

void Logger::log(const LogEvent& event) {
  // active_ is tested again because callers may enter here directly with a finished event.
  if (!active_ || !filter_->should_log(event, level_)) return;
  output_->write(printer_->print(event));
}

}  // namespace plovren
