#pragma once
// The PC's address followed over time: what the relay waits on to move its
// listener when the network comes, goes or changes.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "address_changes.h"

namespace plovren_plugins::address_lookup {

struct WatchTiming {
  // A change comes as a burst of reports (link, address, route) and a flap
  // is over within a second: the address is looked at once the reports have
  // stopped for this long...
  std::chrono::milliseconds settle{1000};
  // ...or this long after the first, for a network that never stops.
  std::chrono::milliseconds settleLimit{3000};
  // Where the system reports no changes: how often the address is looked up.
  std::chrono::milliseconds poll{2000};
};

// Waits until `lookup` gives something other than `known` and still gives it
// after the reports have settled, and returns that; at `limit`, returns what
// it gives then (which may be `known`). A change the system does not report
// is seen by a look-up every timing.poll where changes.eventDriven() is false.
std::optional<std::string> next_address(const std::optional<std::string>& known, std::chrono::milliseconds limit,
                                        const std::function<std::optional<std::string>()>& lookup,
                                        AddressChanges& changes, const WatchTiming& timing = {});

}  // namespace plovren_plugins::address_lookup
