/*
 * Lets log events through only in builds without NDEBUG, and then from the given level upwards;
 * off silences everything.
 */
#include "plovren_toolkit/development_filter.h"

namespace plovren {

bool DevelopmentFilter::development_build() {
#ifdef NDEBUG
  return false;
#else
  return true;
#endif
}

bool DevelopmentFilter::should_log(const LogEvent& event, LogLevel level) const {
  return development_build() && level != LogLevel::off && event.level >= level;
}

}  // namespace plovren
