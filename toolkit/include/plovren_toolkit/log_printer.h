#pragma once
// Turns an event into the text lines that an output writes.

#include <string>
#include <vector>

#include "plovren_toolkit/log_event.h"

namespace plovren {

class LogPrinter {
 public:
  virtual ~LogPrinter() = default;
  virtual std::vector<std::string> print(const LogEvent& event) const = 0;
};

}  // namespace plovren
