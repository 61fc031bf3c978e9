#pragma once
// The engine: the UI thread, the channels to the platform thread, the plugin
// registry, and the application code loaded from its file and run on the UI
// thread. The host creates it, attaches a view, and destroys it on close
// (HostedEngine in hosted_engine.h does all three in the one right order).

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
  std::string icu_data_path;           // kept for the record; our text stack needs no ICU data
  std::string app_path;                // the application code file (data/app.so)
  std::vector<std::string> arguments;  // handed to the application's entry
};

class Engine;

// A view attached to an engine (Engine::attach_view). Destroying or
// resetting the handle detaches the view: when that returns, the engine's UI
// thread no longer uses it. Made after the view, in the same scope or object,
// the handle goes before the view whatever order the rest is destroyed in.
// It may outlive the engine: it then detaches nothing.
class ViewAttachment {
 public:
  ViewAttachment() = default;
  ~ViewAttachment() { reset(); }
  ViewAttachment(ViewAttachment&& other) noexcept;
  ViewAttachment& operator=(ViewAttachment&& other) noexcept;
  ViewAttachment(const ViewAttachment&) = delete;
  ViewAttachment& operator=(const ViewAttachment&) = delete;

  // Detaches the view now (if the engine still shows it); any thread.
  void reset();

  // Shared by an engine and the handles it gave out; the engine clears it
  // when it goes.
  struct Link;

 private:
  friend class Engine;
  ViewAttachment(std::shared_ptr<Link> link, View* view) : link_(std::move(link)), view_(view) {}
  std::shared_ptr<Link> link_;
  View* view_ = nullptr;
};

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
  // Text is shaped with the fonts of the project's asset folder.
  Engine(EngineProject project, PlatformRunner& platform);
  ~Engine();  // shuts down if still running
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Loads the application code and runs its entry on the UI thread. False
  // (with a message in error()) when the file is missing or has no entry.
  bool start();
  const std::string& error() const { return error_; }

  // Makes `view` the one that shows the UI (in place of any attached before)
  // until the returned handle goes. Any thread; before or after start().
  [[nodiscard]] ViewAttachment attach_view(View& view);

  // Disposes the application (shutdown hooks on the UI thread), stops the UI
  // loop and joins its thread. Safe to call twice.
  void shutdown();

  EventLoop& loop();
  Messenger& messenger() { return *messenger_; }
  PluginRegistry& plugins() { return *plugins_; }
  const EngineProject& project() const { return project_; }

 private:
  friend class AppContext;
  friend class ViewAttachment;
  // Any thread; waits until the UI thread took the change over, so that a
  // view being detached is no longer used when this returns.
  void set_view(View* view);
  void detach_view(View* view);    // only while `view` is the attached one
  void connect_view_and_client();  // UI thread

  struct Impl;
  EngineProject project_;
  std::unique_ptr<Impl> impl_;
  std::unique_ptr<Messenger> messenger_;
  std::unique_ptr<PluginRegistry> plugins_;
  std::shared_ptr<ViewAttachment::Link> link_;
  std::string error_;
};

}  // namespace plovren

// The entry every application library exports. Runs on the UI thread.
extern "C" typedef void (*PlovrenAppEntry)(plovren::AppContext* context);
#define PLOVREN_APP_ENTRY_NAME "PlovrenAppMain"
