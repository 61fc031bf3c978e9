#pragma once
// The engine as a host runs it in a native window, in the one order that is
// safe whichever way a start ends:
//   made:      the platform thread's work queue, then the engine;
//   start():   the view (made with the engine's UI loop), attached, then the
//              application code started;
//   destroyed: the application disposed and the UI thread ended, the view
//              detached and destroyed, the platform work still queued run
//              while the engine's channels exist, then the engine.
// Every step runs on the platform thread (the host's main thread). The host
// runs its own event loop in between and destroys its window afterwards.

#include <functional>
#include <memory>
#include <string>

#include "plovren/engine.h"
#include "plovren/event_loop.h"
#include "plovren/platform_runner.h"
#include "plovren/view.h"

namespace plovren {

class HostedEngine {
 public:
  // The view for the engine's UI loop; null when it cannot be made.
  using ViewMaker = std::function<std::unique_ptr<View>(EventLoop& ui_loop)>;

  // `platform` runs what is still queued when it is destroyed.
  HostedEngine(EngineProject project, std::unique_ptr<PlatformRunner> platform);
  ~HostedEngine();
  HostedEngine(const HostedEngine&) = delete;
  HostedEngine& operator=(const HostedEngine&) = delete;

  // Once: makes and attaches the view, then starts the application code. False
  // when the view cannot be made (error() empty) or the application code
  // cannot start (the reason in error()); the engine is then shut down and
  // only destruction is left.
  bool start(const ViewMaker& make_view);
  const std::string& error() const { return engine_->error(); }

  Engine& engine() { return *engine_; }
  PlatformRunner& platform() { return *platform_; }
  // The view once start() made it, else null.
  View* view() const { return view_.get(); }

 private:
  // Declared in the reverse of the order they go: the engine after the
  // platform work queued for its channels, the view after its attachment.
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<PlatformRunner> platform_;
  std::unique_ptr<View> view_;
  ViewAttachment attachment_;
};

}  // namespace plovren
