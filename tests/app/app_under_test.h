#pragma once
// The real application library (data/app.so) in an engine with a headless
// view (729 x 540 unless the test asks for another size), as a host would
// run it, but with fake plugins of the
// test on a platform thread of its own:
//   - "plovren/window_manager" answers every call with success;
//   - "plovren/address_lookup" counts its calls and answers them with the
//     test's address, fails them, or holds them until the test answers; its
//     waits for an address change are held until changeAddress().
// Frames run only when the test advances the view, on the UI thread.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "plovren/bitmap.h"
#include "plovren/engine.h"
#include "plovren/headless_view.h"
#include "plovren/messenger.h"
#include "plovren/platform_runner.h"

class AppUnderTest {
 public:
  enum class Lookup {
    immediate,  // every lookup answers at once (or fails, without an address)
    held,       // every lookup waits for answerLookup()
  };
  // `address`: what immediate lookups answer; absent makes them fail.
  AppUnderTest(Lookup lookup, std::optional<std::string> address, plovren::Size size = {729, 540});
  // Shuts the engine down (the application disposes its pages) and ends the
  // platform thread.
  ~AppUnderTest();
  AppUnderTest(const AppUnderTest&) = delete;
  AppUnderTest& operator=(const AppUnderTest&) = delete;

  // Loads app.so and runs its entry; false (see error()) when it cannot.
  bool start();
  const std::string& error() const { return engine_->error(); }

  // Runs the frames that fall due in the next `duration` of stepped frame
  // time and returns the last frame painted (empty before the first).
  plovren::Bitmap advance(std::chrono::nanoseconds duration);
  // Keeps frame time in step with real time, looking at each new frame,
  // until `done` holds for one. Returns the real time at which the step that
  // painted that frame began, absent when `limit` passes first. The app's
  // timers run in real time and nothing reports a due frame, so this looks
  // every few milliseconds. `last` receives the last frame seen.
  std::optional<std::chrono::steady_clock::time_point> advanceUntil(
      const std::function<bool(const plovren::Bitmap&)>& done, std::chrono::milliseconds limit,
      plovren::Bitmap* last = nullptr);
  // A click (down and up) at a logical position.
  void click(plovren::Point position);
  // The route names of the frame's navigator, bottom first.
  std::vector<std::string> routeNames();

  // Address lookups asked for so far.
  int lookups() const;
  // Held mode: waits until at least `count` lookups were asked for.
  bool waitForLookups(int count, std::chrono::milliseconds limit);
  // Held mode: answers the oldest waiting lookup (absent: fails it).
  void answerLookup(std::optional<std::string> address);
  // The network changes: waits up to `limit` for the relay's wait for an
  // address change and answers it with `address` (absent: none), which
  // immediate lookups answer from then on. False if no wait came.
  bool changeAddress(std::optional<std::string> address, std::chrono::milliseconds limit);

 private:
  // Runs fn on the engine's UI thread and waits for it.
  void onUiThread(const std::function<void()>& fn);
  void handleLookup(plovren::MethodResult result);
  static void reply(const plovren::MethodResult& result, const std::optional<std::string>& address);

  // The view the engine gets: the headless view, remembering the client the
  // application attached so that the test can read its navigator.
  class ObservedView final : public plovren::View {
   public:
    explicit ObservedView(plovren::Size size) : view(size) {}
    void set_client(plovren::FrameClient* c) override {
      client = c;
      view.set_client(c);
    }
    const plovren::WindowMetrics& metrics() const override { return view.metrics(); }
    int frame_count() const override { return view.frame_count(); }
    plovren::HeadlessView view;
    plovren::FrameClient* client = nullptr;
  };

  const Lookup lookup_;
  std::optional<std::string> address_;  // guarded by mutex_
  plovren::QueuePlatformRunner platform_;
  std::thread platformThread_;
  ObservedView view_;
  std::unique_ptr<plovren::Engine> engine_;
  plovren::ViewAttachment attachment_;

  mutable std::mutex mutex_;
  std::condition_variable lookupAsked_;
  int lookups_ = 0;
  std::deque<plovren::MethodResult> heldLookups_;
  std::deque<plovren::MethodResult> heldWatches_;
};
