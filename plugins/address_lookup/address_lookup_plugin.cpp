// The address-lookup plugin. Channel "plovren/address_lookup":
//   getInternalAddress -> string   dotted-decimal text of the IPv4 address
//                                  of the adapter that carries the default
//                                  route, or else of the first IPv4 address
//                                  the resolver lists for this PC's host
//                                  name; error "no-address" when neither
//                                  gives one

#include <thread>
#include <utility>

#include "internal_address.h"
#include "plovren/plugin.h"
#include "plugin_entries.h"

extern "C" PLOVREN_PLUGIN_EXPORT void AddressLookupPluginRegisterWithRegistrar(PlovrenPluginRegistrarRef registrar) {
  plovren::plugin::set_method_handler(
      registrar, "plovren/address_lookup",
      [](const std::string& method, const nlohmann::json&, plovren::plugin::Reply& reply) {
        if (method != "getInternalAddress") {
          reply.not_implemented();
          return;
        }
        // The resolver may take its time, and the platform thread runs the
        // host's message loop, which must not wait for it; a reply may be
        // given from any thread.
        std::thread([reply = std::move(reply)]() mutable {
          std::string failure;
          if (auto address = plovren_plugins::address_lookup::internal_address(failure))
            reply.success(*address);
          else
            reply.error("no-address", failure);
        }).detach();
      });
}
