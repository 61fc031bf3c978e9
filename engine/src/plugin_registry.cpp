/*
 * Lets plugins use a C interface to answer method calls and to see window messages. A registrar
 * ties a plugin's name to the registry, and handlers set through it reach the messenger wrapped in
 * a C++ closure. Each call passes its arguments as JSON text together with a heap-allocated
 * result, which the plugin hands back to one of the three answer functions.
 */
#include "plovren/plugin_registry.h"

#include <string>

struct PlovrenPluginRegistrar {
  plovren::PluginRegistry* registry;
  std::string plugin_name;
};

struct PlovrenMethodResult {
  plovren::MethodResult result;
};

namespace plovren {

PluginRegistry::PluginRegistry(Messenger& messenger) : messenger_(messenger) {}

PluginRegistry::~PluginRegistry() = default;

PlovrenPluginRegistrarRef PluginRegistry::registrar(const std::string& plugin_name) {
  auto& slot = registrars_[plugin_name];
  // The map lookup has just created an empty slot for a new name, so repeated requests for one
  // name get the same registrar.
  if (!slot) slot.reset(new PlovrenPluginRegistrar{this, plugin_name});
  return slot.get();
}

bool PluginRegistry::dispatch_window_message(std::intptr_t hwnd, std::uint32_t message, std::uintptr_t wparam,
                                             std::intptr_t lparam, std::intptr_t* result) {
  for (const auto& d : window_delegates_) {
    // Starts at zero for each delegate, so a value left by one that declined the message never
    // reaches the caller.
    std::intptr_t r = 0;
    if (d.fn(hwnd, message, wparam, lparam, &r, d.user_data)) {
      if (result) *result = r;
      return true;
    }
  }
  return false;
}

}  // namespace plovren

extern "C" {

void PlovrenRegistrarSetMethodHandler(PlovrenPluginRegistrarRef registrar, const char* channel,
                                      PlovrenMethodCallback callback, void* user_data) {
  if (!registrar || !channel) return;
  auto& messenger = registrar->registry->messenger();
  if (!callback) {
    // A null callback unregisters the channel, because the messenger erases the entry for an empty
    // handler.
    messenger.set_method_handler(channel, nullptr);
    return;
  }
  messenger.set_method_handler(channel,
                               [callback, user_data](const plovren::MethodCall& call, plovren::MethodResult result) {
                                 // Ownership passes to the plugin, which may answer after the
                                 // callback returns. The method and argument strings last only for
                                 // the callback.
                                 auto* c_result = new PlovrenMethodResult{std::move(result)};
                                 std::string arguments = call.arguments.dump();
                                 callback(call.method.c_str(), arguments.c_str(), c_result, user_data);
                               });
}

const char* PlovrenRegistrarPluginName(PlovrenPluginRegistrarRef registrar) {
  return registrar ? registrar->plugin_name.c_str() : "";
}

void PlovrenMethodResultSuccess(PlovrenMethodResultRef result, const char* value_json) {
  if (!result) return;
  // Exceptions are switched off here, so malformed JSON comes back as a discarded value. A null
  // pointer counts as JSON null.
  auto value = nlohmann::json::parse(value_json ? value_json : "null", nullptr, false);
  if (value.is_discarded())
    result->result.error("bad-result", "plugin answered with invalid JSON");
  else
    result->result.success(std::move(value));
  // Answering uses up the handle, so the plugin must not pass it on again.
  delete result;
}

void PlovrenMethodResultError(PlovrenMethodResultRef result, const char* code, const char* message) {
  if (!result) return;
  result->result.error(code ? code : "error", message ? message : "");
  delete result;
}

void PlovrenMethodResultNotImplemented(PlovrenMethodResultRef result) {
  if (!result) return;
  result->result.not_implemented();
  delete result;
}

int PlovrenRegistrarAddWindowProcDelegate(PlovrenPluginRegistrarRef registrar, PlovrenWindowProcDelegate delegate,
                                          void* user_data) {
  if (!registrar || !delegate) return 0;
  registrar->registry->add_window_delegate({delegate, user_data});
  return 1;
}

intptr_t PlovrenRegistrarTopLevelWindow(PlovrenPluginRegistrarRef registrar) {
  return registrar ? registrar->registry->top_level_window() : 0;
}

}  // extern "C"
