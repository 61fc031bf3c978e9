// winsock2.h must come before windows.h, which iphlpapi.h pulls in.
#include <winsock2.h>
#include <iphlpapi.h>

#include "address_changes.h"

namespace plovren_plugins::address_lookup {

// NotifyAddrChange (Windows 2000 and later) signals an event when any IPv4
// address of the PC is added, removed or changed. Wine takes the call
// without ever signalling, so the caller polls as well (see eventDriven).
struct AddressChanges::Impl {
  HANDLE event = nullptr;
  OVERLAPPED overlapped{};
  bool armed = false;

  void arm() {
    HANDLE handle = nullptr;
    ResetEvent(event);
    overlapped = OVERLAPPED{};
    overlapped.hEvent = event;
    armed = NotifyAddrChange(&handle, &overlapped) == ERROR_IO_PENDING;
  }
  ~Impl() {
    if (armed) CancelIPChangeNotify(&overlapped);
    if (event) CloseHandle(event);
  }
};

AddressChanges::AddressChanges() : impl_(std::make_unique<Impl>()) {
  impl_->event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (impl_->event) impl_->arm();
}

AddressChanges::~AddressChanges() = default;

// Even where the request is taken, Wine never signals it: a poll must back it.
bool AddressChanges::eventDriven() const { return false; }

bool AddressChanges::wait(std::chrono::milliseconds limit) {
  if (!impl_->armed) {
    Sleep(static_cast<DWORD>(limit.count()));
    return false;
  }
  if (WaitForSingleObject(impl_->event, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0) return false;
  impl_->arm();
  return true;
}

}  // namespace plovren_plugins::address_lookup
