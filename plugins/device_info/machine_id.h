#pragma once
// The machine's own identifier, as the operating system keeps it: it stays
// the same across restarts and differs between installations.

#include <optional>
#include <string>

namespace plovren_plugins::device_info {

// Windows: HKLM\SOFTWARE\Microsoft\Cryptography MachineGuid (64-bit view).
// Linux: /etc/machine-id, else /var/lib/dbus/machine-id.
// Absent when the system keeps none.
std::optional<std::string> machine_id();

}  // namespace plovren_plugins::device_info
