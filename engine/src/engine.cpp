/*
 * Loads the application library, runs its entry on a UI thread owned by the engine, and joins the
 * application's frame client with the host's view. Either side may arrive first: each stores its
 * pointer and then runs the same connecting step on the UI thread. Attaching and detaching a view
 * from another thread blocks until that step has run. Shutdown runs the application's hooks and
 * disconnects the view on the loop before stopping it.
 */
#include "plovren/engine.h"

#include <cstdio>
#include <future>
#include <mutex>
#include <utility>

#include "plovren/text.h"
#include "plovren/ui_thread.h"
#include "shared_library.h"

namespace plovren {

// Shared by the engine and its attachments, so an attachment that outlives the engine finds a null
// pointer here instead of a dangling one.
struct ViewAttachment::Link {
  std::mutex mutex;
  Engine* engine = nullptr;  // null once the engine is gone
};

ViewAttachment::ViewAttachment(ViewAttachment&& other) noexcept
    : link_(std::move(other.link_)), view_(std::exchange(other.view_, nullptr)) {}

ViewAttachment& ViewAttachment::operator=(ViewAttachment&& other) noexcept {
  if (this != &other) {
    reset();
    link_ = std::move(other.link_);
    view_ = std::exchange(other.view_, nullptr);
  }
  return *this;
}

void ViewAttachment::reset() {
  if (!link_) return;
  {
    // Held while detaching, so that the engine cannot go meanwhile; the UI
    // thread never takes it.
    std::lock_guard lock(link_->mutex);
    if (link_->engine) link_->engine->detach_view(view_);
  }
  link_.reset();
  view_ = nullptr;
}

struct Engine::Impl {
  UiThread ui;
  SharedLibrary app;
  AppContext context;
  // UI-thread state.
  FrameClient* client = nullptr;
  View* connected_view = nullptr;
  // Run in reverse order of registration: hooks added as A, B, C run as C, B, A.
  std::vector<std::function<void()>> shutdown_hooks;
  // Shared with the platform thread.
  std::mutex view_mutex;
  View* view = nullptr;
  bool running = false;
  bool shut_down = false;

  explicit Impl(Engine& engine) : context(engine) {}
};

EventLoop& AppContext::loop() { return engine_.loop(); }
Messenger& AppContext::messenger() { return engine_.messenger(); }
const std::string& AppContext::asset_folder() const { return engine_.project().asset_folder; }
const std::vector<std::string>& AppContext::arguments() const { return engine_.project().arguments; }

void AppContext::set_frame_client(FrameClient* client) {
  engine_.impl_->client = client;
  engine_.connect_view_and_client();
}

void AppContext::on_shutdown(std::function<void()> fn) { engine_.impl_->shutdown_hooks.push_back(std::move(fn)); }

Engine::Engine(EngineProject project, PlatformRunner& platform)
    : project_(std::move(project)),
      impl_(std::make_unique<Impl>(*this)),
      link_(std::make_shared<ViewAttachment::Link>()) {
  link_->engine = this;
  messenger_ = std::make_unique<Messenger>(impl_->ui.loop(), platform);
  plugins_ = std::make_unique<PluginRegistry>(*messenger_);
  Fonts::instance().set_asset_folder(project_.asset_folder);
}

Engine::~Engine() {
  {
    std::lock_guard lock(link_->mutex);
    // Cleared before shutdown: a reset already in progress finishes first, and a later one skips
    // the engine.
    link_->engine = nullptr;
  }
  shutdown();
}

EventLoop& Engine::loop() { return impl_->ui.loop(); }

bool Engine::start() {
  if (impl_->running) return true;
  std::string load_error;
  if (!impl_->app.open(project_.app_path, load_error)) {
    error_ = "cannot load application code " + project_.app_path + ": " + load_error;
    return false;
  }
  auto entry = reinterpret_cast<PlovrenAppEntry>(impl_->app.symbol(PLOVREN_APP_ENTRY_NAME));
  if (!entry) {
    error_ = "application code " + project_.app_path + " has no entry " PLOVREN_APP_ENTRY_NAME;
    impl_->app.close();
    return false;
  }
  impl_->running = true;
  // The entry is only queued here, so start() returning true means the library loaded and has the
  // entry, not that the application has run.
  loop().post([this, entry] { entry(&impl_->context); });
  return true;
}

ViewAttachment Engine::attach_view(View& view) {
  set_view(&view);
  return ViewAttachment(link_, &view);
}

void Engine::detach_view(View* view) {
  {
    std::lock_guard lock(impl_->view_mutex);
    // If view A is attached, then B, resetting A's attachment ends here and B stays connected.
    if (impl_->view != view) return;  // replaced by a later attachment
  }
  set_view(nullptr);
}

void Engine::set_view(View* view) {
  {
    std::lock_guard lock(impl_->view_mutex);
    impl_->view = view;
  }
  // Shutdown disconnects the view itself, and waiting on a stopped loop would never end.
  if (impl_->shut_down) return;
  // On the loop thread the step runs directly, because waiting for a posted handler there would
  // block the thread that must run it.
  if (loop().in_loop_thread()) {
    connect_view_and_client();
    return;
  }
  // Wait, so that a view being destroyed is disconnected before it goes.
  std::promise<void> done;
  loop().post([this, &done] {
    connect_view_and_client();
    done.set_value();
  });
  done.get_future().wait();
}

void Engine::connect_view_and_client() {
  View* view;
  {
    std::lock_guard lock(impl_->view_mutex);
    view = impl_->view;
  }
  // The old view lets go of the client before the new one gets it. An unchanged view is not
  // detached, but still receives the current client below.
  if (impl_->connected_view && impl_->connected_view != view) impl_->connected_view->set_client(nullptr);
  impl_->connected_view = view;
  if (view) view->set_client(impl_->client);
}

// Blocks on work posted to the loop, so it must be called from a thread other than the UI thread.
void Engine::shutdown() {
  if (impl_->shut_down) return;
  impl_->shut_down = true;
  std::promise<void> disposed;
  loop().post([this, &disposed] {
    // Moved out first, so a hook that registers another cannot invalidate the iteration; the newly
    // added one is not run.
    auto hooks = std::move(impl_->shutdown_hooks);
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) {
      try {
        (*it)();
      } catch (const std::exception& e) {
        std::fprintf(stderr, "error while shutting down: %s\n", e.what());
      }
    }
    if (impl_->connected_view) impl_->connected_view->set_client(nullptr);
    impl_->connected_view = nullptr;
    impl_->client = nullptr;
    disposed.set_value();
  });
  disposed.get_future().wait();
  impl_->ui.stop();
  // The application library stays loaded: code of it may still sit in
  // destructors of objects that outlive the loop.
}

}  // namespace plovren
