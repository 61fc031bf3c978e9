#pragma once
// Diagnostic traces of the UI model (page hooks and the like). They exist in
// development builds only: in a release build (NDEBUG) kDebugTraces is false,
// callers skip composing them and nothing is printed.

#include <functional>
#include <string_view>

namespace plovren::ui {

#ifdef NDEBUG
inline constexpr bool kDebugTraces = false;
#else
inline constexpr bool kDebugTraces = true;
#endif

// Hands one trace line to the sink (standard error unless replaced).
void debug_trace(std::string_view line);

// Replaces where traces go; an empty function restores standard error.
void set_debug_trace_sink(std::function<void(std::string_view)> sink);

}  // namespace plovren::ui
