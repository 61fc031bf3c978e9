#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "address_changes.h"

namespace plovren_plugins::address_lookup {

// A netlink socket in the kernel's groups for links, IPv4 addresses and IPv4
// routes: a cable, a new lease or a new default route each send a message.
struct AddressChanges::Impl {
  int fd = -1;
  ~Impl() {
    if (fd >= 0) close(fd);
  }
};

AddressChanges::AddressChanges() : impl_(std::make_unique<Impl>()) {
  const int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
  if (fd < 0) return;
  sockaddr_nl address{};
  address.nl_family = AF_NETLINK;
  address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV4_ROUTE;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return;
  }
  impl_->fd = fd;
}

AddressChanges::~AddressChanges() = default;

bool AddressChanges::eventDriven() const { return impl_->fd >= 0; }

bool AddressChanges::wait(std::chrono::milliseconds limit) {
  if (impl_->fd < 0) {
    std::this_thread::sleep_for(limit);
    return false;
  }
  pollfd entry{impl_->fd, POLLIN, 0};
  const int ready = poll(&entry, 1, static_cast<int>(limit.count()));
  if (ready <= 0) return false;
  // What the messages say does not matter: the look-up that follows reads
  // the whole state. They are only taken off the socket. An overrun
  // (ENOBUFS) is a change too.
  char buffer[8192];
  while (recv(impl_->fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0 || errno == ENOBUFS) {
  }
  return true;
}

}  // namespace plovren_plugins::address_lookup
