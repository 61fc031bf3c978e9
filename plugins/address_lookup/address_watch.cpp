#include "address_watch.h"

#include <algorithm>

namespace plovren_plugins::address_lookup {

namespace {

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds until(Clock::time_point end) {
  return std::max(std::chrono::milliseconds(0), std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()));
}

}  // namespace

std::optional<std::string> next_address(const std::optional<std::string>& known, std::chrono::milliseconds limit,
                                        const std::function<std::optional<std::string>()>& lookup,
                                        AddressChanges& changes, const WatchTiming& timing) {
  const auto deadline = Clock::now() + limit;
  // Until the reports stop for timing.settle (where there are none: that long).
  const auto settle = [&] {
    const auto end = Clock::now() + timing.settleLimit;
    while (Clock::now() < end && changes.wait(std::min(timing.settle, until(end)))) {
    }
  };
  auto current = lookup();
  bool settled = false;
  for (;;) {
    if (current != known) {
      if (settled) return current;
      // Seen without a settle: it may be the middle of a flap.
      settle();
      settled = true;
      current = lookup();
      continue;
    }
    const auto left = until(deadline);
    if (left.count() == 0) return current;
    settled = changes.wait(changes.eventDriven() ? left : std::min(left, timing.poll));
    if (settled) settle();
    current = lookup();
  }
}

}  // namespace plovren_plugins::address_lookup
