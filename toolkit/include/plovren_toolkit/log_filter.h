#pragma once
// Decides which events a logger passes on to its printer.

#include "plovren_toolkit/log_event.h"

namespace plovren {

class LogFilter {
 public:
  virtual ~LogFilter() = default;
  // Whether event is printed by a logger whose threshold is level.
  virtual bool should_log(const LogEvent& event, LogLevel level) const = 0;
};

}  // namespace plovren
