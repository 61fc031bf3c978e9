#pragma once
// The engine side of plugin registration: one registrar per plugin name,
// tied to a Messenger, and the top-level window message delegates.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "plovren/messenger.h"
#include "plovren/plugin_api.h"

namespace plovren {

class PluginRegistry {
 public:
  explicit PluginRegistry(Messenger& messenger);
  ~PluginRegistry();
  PluginRegistry(const PluginRegistry&) = delete;
  PluginRegistry& operator=(const PluginRegistry&) = delete;

  // The registrar for a plugin name; the same one for the same name.
  PlovrenPluginRegistrarRef registrar(const std::string& plugin_name);

  Messenger& messenger() { return messenger_; }

  void set_top_level_window(std::intptr_t hwnd) { top_level_window_ = hwnd; }
  // For hosts whose top-level window is known only later (the view is
  // re-parented after the plugins are registered): asked at each query.
  void set_top_level_window_provider(std::function<std::intptr_t()> provider) {
    top_level_provider_ = std::move(provider);
  }
  std::intptr_t top_level_window() const { return top_level_provider_ ? top_level_provider_() : top_level_window_; }

  // Offers a top-level window message to every delegate in registration
  // order; the first that handles it wins. Platform thread only.
  bool dispatch_window_message(std::intptr_t hwnd, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam,
                               std::intptr_t* result);

  struct Delegate {
    PlovrenWindowProcDelegate fn;
    void* user_data;
  };
  void add_window_delegate(Delegate delegate) { window_delegates_.push_back(delegate); }

 private:
  Messenger& messenger_;
  std::map<std::string, std::unique_ptr<PlovrenPluginRegistrar>> registrars_;
  std::vector<Delegate> window_delegates_;
  std::intptr_t top_level_window_ = 0;
  std::function<std::intptr_t()> top_level_provider_;
};

}  // namespace plovren
