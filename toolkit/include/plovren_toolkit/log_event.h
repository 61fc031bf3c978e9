#pragma once
// One diagnostic event as the logging facility passes it from the logger to
// its filter and printer.

#include <chrono>
#include <string>

namespace plovren {

// Ordered from the most to the least verbose; off is above every event.
enum class LogLevel { trace, debug, info, warning, error, fatal, off };

// The short name of a level ("trace" … "fatal", "off").
const char* log_level_name(LogLevel level);

struct LogEvent {
  LogLevel level = LogLevel::info;
  std::string message;
  std::string error;        // text of a caught error, or empty
  std::string stack_trace;  // or empty
  std::chrono::system_clock::time_point time;
};

}  // namespace plovren
