#pragma once
/* The six native plugin libraries as the hosts see them: each exports one
 * registration entry that takes a registrar, and each has a fixed
 * registration name. The hosts register them in the order of kNativePlugins.
 *
 * Only the plain C plugin boundary is needed here, so a host can include this
 * without the engine's C++ headers. */

#include "plovren/plugin_api.h"

/* What a plugin library puts on the definition of its entry, so that the entry
 * is the one symbol the library exports. */
#if defined(_WIN32)
#define PLOVREN_PLUGIN_EXPORT __declspec(dllexport)
#else
#define PLOVREN_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

void NetworkStatusPluginRegisterWithRegistrar(PlovrenPluginRegistrarRef registrar);
void DeviceInfoPluginRegisterWithRegistrar(PlovrenPluginRegistrarRef registrar);
void AddressLookupPluginRegisterWithRegistrar(PlovrenPluginRegistrarRef registrar);
void ScreenInfoPluginRegisterWithRegistrar(PlovrenPluginRegistrarRef registrar);
void UrlLauncherPluginRegisterWithRegistrar(PlovrenPluginRegistrarRef registrar);
void WindowManagerPluginRegisterWithRegistrar(PlovrenPluginRegistrarRef registrar);

#ifdef __cplusplus
}

namespace plovren_plugins {

struct NativePluginEntry {
  const char* name;  // the registration name the registrar is asked for
  void (*register_with_registrar)(PlovrenPluginRegistrarRef registrar);
};

}  // namespace plovren_plugins

// In the order the hosts register them. An inline variable that no code reads
// emits no references, so including this header alone does not make a target
// depend on the six libraries.
inline constexpr plovren_plugins::NativePluginEntry kNativePlugins[] = {
    {"network_status", &NetworkStatusPluginRegisterWithRegistrar},
    {"device_info", &DeviceInfoPluginRegisterWithRegistrar},
    {"address_lookup", &AddressLookupPluginRegisterWithRegistrar},
    {"screen_info", &ScreenInfoPluginRegisterWithRegistrar},
    {"url_launcher", &UrlLauncherPluginRegisterWithRegistrar},
    {"window_manager", &WindowManagerPluginRegisterWithRegistrar},
};
#endif
