#pragma once
// The engine: the UI thread, the channels to the platform thread, the plugin
// registry, and the application code loaded from its file and run on the UI
// thread. The host creates it, gives it a view, and destroys it on close.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plovren/event_loop.h"
#include "plovren/frame.h"
#include "plovren/messenger.h"
#include "plovren/platform_runner.h"
#include "plovren/plugin_registry.h"
#include "plovren/view.h"

namespace plovren {

// The engine's start parameters. Paths are UTF-8.
struct EngineProject {
  std::string asset_folder;
  std::string icu_data_path;  // kept for the record; our text stack needs no ICU data
  std::string app_path;       // the application code file (data/app.so)
  std::vector<std::string> arguments;  // handed to the application's entry
};

class Engine;

// What the application code's entry gets: everything it may use of the
// engine, on the UI thread.
class AppContext {
 public:
  explicit AppContext(Engine& engine) : engine_(engine) {}
  EventLoop& loop();
  Messenger& messenger();
  const std::string& asset_folder() const;
  const std::vector<std::string>& arguments() const;
  // The root of the UI. The engine connects it to the view (now or once a
  // view exists) and keeps it until shutdown.
  void set_frame_client(FrameClient* client);
  // Runs on the UI thread when the engine shuts down, before the loop stops,
  // so that pages are disposed and their sockets closed. Last added runs first.
  void on_shutdown(std::function<void()> fn);

 private:
  Engine& engine_;
};

class Engine {
 public:
  Engine(EngineProject project, PlatformRunner& platform);
  ~Engine();  // shuts down if still running
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Loads the application code and runs its entry on the UI thread. False
  // (with a message in error()) when the file is missing or has no entry.
  bool start();
  const std::string& error() const { return error_; }

  // The view that shows the UI. Thread-safe; may come before or after start().
  void set_view(View* view);

  // Disposes the application (shutdown hooks on the UI thread), stops the UI
  // loop and joins its thread. Safe to call twice.
  void shutdown();

  EventLoop& loop();
  Messenger& messenger() { return *messenger_; }
  PluginRegistry& plugins() { return *plugins_; }
  const EngineProject& project() const { return project_; }

 private:
  friend class AppContext;
  void connect_view_and_client();  // UI thread

  struct Impl;
  EngineProject project_;
  std::unique_ptr<Impl> impl_;
  std::unique_ptr<Messenger> messenger_;
  std::unique_ptr<PluginRegistry> plugins_;
  std::string error_;
};

}  // namespace plovren

// The entry every application library exports. Runs on the UI thread.
extern "C" typedef void (*PlovrenAppEntry)(plovren::AppContext* context);
#define PLOVREN_APP_ENTRY_NAME "PlovrenAppMain"
