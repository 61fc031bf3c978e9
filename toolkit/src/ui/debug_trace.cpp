/*
 * Sends trace lines to a replaceable sink, or to stderr while none is set; with kDebugTraces false
 * it drops them.
 */
#include "plovren_toolkit/ui/debug_trace.h"

#include <cstdio>

namespace plovren::ui {

namespace {
std::function<void(std::string_view)>& sink() {
  static std::function<void(std::string_view)> current;
  return current;
}
}  // namespace

void debug_trace(std::string_view line) {
  if constexpr (!kDebugTraces) return;
  if (sink()) {
    sink()(line);
    return;
  }
  // A string_view need not end in a null character, so its length is passed as the precision.
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

void set_debug_trace_sink(std::function<void(std::string_view)> new_sink) { sink() = std::move(new_sink); }

}  // namespace plovren::ui
