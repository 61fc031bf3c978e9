// The network-status plugin. Channel "plovren/network_status":
//   isConnected -> bool   some non-loopback interface is up and addressed

#include "network_interfaces.h"
#include "plovren/plugin.h"
#include "plugin_entries.h"

extern "C" PLOVREN_PLUGIN_EXPORT void NetworkStatusPluginRegisterWithRegistrar(PlovrenPluginRegistrarRef registrar) {
  plovren::plugin::set_method_handler(
      registrar, "plovren/network_status",
      [](const std::string& method, const nlohmann::json&, plovren::plugin::Reply& reply) {
        namespace ns = plovren_plugins::network_status;
        if (method == "isConnected")
          reply.success(ns::is_connected(ns::list_network_interfaces()));
        else
          reply.not_implemented();
      });
}
