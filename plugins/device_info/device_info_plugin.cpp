// The device-identifier plugin. Channel "plovren/device_info":
//   getDeviceId -> string   the machine's identifier; error "unavailable"
//                           when the system keeps none

#include "machine_id.h"
#include "plovren/plugin.h"
#include "plugin_entries.h"

extern "C" PLOVREN_PLUGIN_EXPORT void DeviceInfoPluginRegisterWithRegistrar(PlovrenPluginRegistrarRef registrar) {
  plovren::plugin::set_method_handler(
      registrar, "plovren/device_info",
      [](const std::string& method, const nlohmann::json&, plovren::plugin::Reply& reply) {
        if (method != "getDeviceId") {
          reply.not_implemented();
          return;
        }
        if (auto id = plovren_plugins::device_info::machine_id())
          reply.success(*id);
        else
          reply.error("unavailable", "the system keeps no machine identifier");
      });
}
