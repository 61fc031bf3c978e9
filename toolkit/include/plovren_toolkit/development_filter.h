#pragma once
// The filter for diagnostics that only developers should see: it passes an
// event at or above the logger's level, and only in a development build (one
// compiled with assertions enabled, i.e. without NDEBUG). A release build
// passes nothing, whatever the level.

#include "plovren_toolkit/log_filter.h"

namespace plovren {

class DevelopmentFilter : public LogFilter {
 public:
  bool should_log(const LogEvent& event, LogLevel level) const override;
  // Whether the toolkit was built as a development build.
  static bool development_build();
};

}  // namespace plovren
