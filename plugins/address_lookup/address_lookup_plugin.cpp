// The address-lookup plugin. Channel "plovren/address_lookup":
//   getInternalAddress -> string   dotted-decimal text of the IPv4 address
//                                  of the adapter that carries the default
//                                  route, or else of the first IPv4 address
//                                  the resolver lists for this PC's host
//                                  name unless that is loopback or
//                                  link-local; error "no-address" when
//                                  neither gives one
//   waitForAddressChange {"address": string|null, "limitMs": number}
//                        -> {"address": string|null}
//                                  answers as soon as getInternalAddress
//                                  would give something other than "address"
//                                  (null: none) and the network has settled
//                                  (see address_watch.h), or after limitMs
//                                  (at most a minute) with what it gives then

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "address_watch.h"
#include "internal_address.h"
#include "plovren/plugin.h"
#include "plugin_entries.h"

namespace {

using namespace plovren_plugins::address_lookup;

std::optional<std::string> currentAddress() {
  std::string failure;
  return internal_address(failure);
}

void waitForAddressChange(const nlohmann::json& arguments, plovren::plugin::Reply& reply) {
  if (!arguments.is_object() || !arguments.contains("address") || !arguments.contains("limitMs") ||
      !(arguments["address"].is_null() || arguments["address"].is_string()) ||
      !arguments["limitMs"].is_number_unsigned()) {
    reply.error("bad-arguments", "expected {\"address\": string or null, \"limitMs\": number}");
    return;
  }
  std::optional<std::string> known;
  if (arguments["address"].is_string()) known = arguments["address"].get<std::string>();
  const auto limit =
      std::chrono::milliseconds(std::min<std::uint64_t>(arguments["limitMs"].get<std::uint64_t>(), 60000));
  std::thread([reply = std::move(reply), known = std::move(known), limit]() mutable {
    // Listening starts before the first look-up, so nothing falls between.
    AddressChanges changes;
    const auto address = next_address(known, limit, currentAddress, changes);
    reply.success({{"address", address ? nlohmann::json(*address) : nlohmann::json(nullptr)}});
  }).detach();
}

}  // namespace

extern "C" PLOVREN_PLUGIN_EXPORT void AddressLookupPluginRegisterWithRegistrar(PlovrenPluginRegistrarRef registrar) {
  plovren::plugin::set_method_handler(
      registrar, "plovren/address_lookup",
      [](const std::string& method, const nlohmann::json& arguments, plovren::plugin::Reply& reply) {
        if (method == "waitForAddressChange") {
          waitForAddressChange(arguments, reply);
          return;
        }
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
