#include <windows.h>

#include "machine_id.h"

namespace plovren_plugins::device_info {

std::optional<std::string> machine_id() {
  // The 64-bit view, so that a 32-bit build would not be redirected to a
  // key that has no MachineGuid.
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Cryptography", 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY,
                    &key) != ERROR_SUCCESS)
    return std::nullopt;
  wchar_t value[128] = {};
  DWORD size = sizeof(value);
  LSTATUS status = RegGetValueW(key, nullptr, L"MachineGuid", RRF_RT_REG_SZ, nullptr, value, &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || value[0] == L'\0') return std::nullopt;
  // A GUID is plain ASCII.
  std::string id;
  for (const wchar_t* c = value; *c; ++c) {
    if (*c > 0x7F) return std::nullopt;
    id.push_back(static_cast<char>(*c));
  }
  return id;
}

}  // namespace plovren_plugins::device_info
