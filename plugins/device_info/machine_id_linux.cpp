/*
 * Tries each identifier file in turn and returns the first line that is not empty once trailing
 * spaces and carriage returns are removed.
 */
#include <fstream>

#include "machine_id.h"

namespace plovren_plugins::device_info {

std::optional<std::string> machine_id() {
  for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    std::ifstream file(path);
    std::string id;
    if (file && std::getline(file, id)) {
      while (!id.empty() && (id.back() == '\r' || id.back() == ' ')) id.pop_back();
      if (!id.empty()) return id;
    }
  }
  return std::nullopt;
}

}  // namespace plovren_plugins::device_info
