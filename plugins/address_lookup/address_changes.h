#pragma once
// AddressChanges: the system's word that the PC's addresses, links or routes
// have changed. It listens from construction on, so a change that comes
// between a look-up and the next wait is not missed.

#include <chrono>
#include <memory>

namespace plovren_plugins::address_lookup {

class AddressChanges {
 public:
  AddressChanges();
  ~AddressChanges();
  AddressChanges(const AddressChanges&) = delete;
  AddressChanges& operator=(const AddressChanges&) = delete;

  // True as soon as the system reports a change (all reports so far are
  // taken), false after `limit` without one. Where the system cannot report
  // changes (eventDriven() false) it only waits out the limit.
  bool wait(std::chrono::milliseconds limit);
  // True where changes are reported: Linux (netlink), Windows (NotifyAddrChange)
  // where the call is available. Elsewhere the caller polls.
  bool eventDriven() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace plovren_plugins::address_lookup
