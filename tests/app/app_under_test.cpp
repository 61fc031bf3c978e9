#include "app_under_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <future>

#include "plovren/text.h"
#include "plovren/utf.h"
#include "plovren_toolkit/ui/app_frame.h"

#ifdef _WIN32
#include <windows.h>
#endif

#ifndef APP_LIBRARY_PATH
#error "APP_LIBRARY_PATH must name the application library"
#endif
#ifndef APP_ASSET_FOLDER
#error "APP_ASSET_FOLDER must name the folder of the application's assets"
#endif

using namespace std::chrono_literals;

namespace {

// Shorter than a toast's fade-in, so that every toast is seen on screen.
constexpr std::chrono::milliseconds kLongestStep = 100ms;

#ifdef _WIN32
// The Windows build names them relative to the test program's folder (the
// build's output folder), where Unix paths would mean nothing to Wine.
std::string besideTestProgram(const char* relative) {
  wchar_t program[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
  const std::string folder = plovren::wide_to_utf8(std::wstring(program, length));
  return folder.substr(0, folder.find_last_of("\\/") + 1) + relative;
}
const std::string kAppLibrary = besideTestProgram(APP_LIBRARY_PATH);
const std::string kAssetFolder = besideTestProgram(APP_ASSET_FOLDER);
#else
const std::string kAppLibrary = APP_LIBRARY_PATH;
const std::string kAssetFolder = APP_ASSET_FOLDER;
#endif

}  // namespace

AppUnderTest::AppUnderTest(Lookup lookup, std::optional<std::string> address, plovren::Size size)
    : lookup_(lookup), address_(std::move(address)), view_(size) {
  // The bundled fonts, as the golden pictures were made with.
  plovren::Fonts::instance().use_system_fonts(false);

  // The host argument the service screen's keyboard follows: key events
  // become lines on standard output instead of keys on a desktop.
  engine_ = std::make_unique<plovren::Engine>(
      plovren::EngineProject{kAssetFolder, "icudtl.dat", kAppLibrary, {"--keys=print"}}, platform_);
  plovren::Messenger& messenger = engine_->messenger();
  messenger.set_method_handler("plovren/window_manager", [](const plovren::MethodCall& call, plovren::MethodResult r) {
    static const std::vector<std::string> known = {"ensureInitialized", "waitUntilReadyToShow", "show", "focus"};
    if (std::find(known.begin(), known.end(), call.method) == known.end())
      r.not_implemented();
    else
      r.success();
  });
  messenger.set_method_handler("plovren/address_lookup",
                               [this](const plovren::MethodCall& call, plovren::MethodResult r) {
                                 if (call.method == "waitForAddressChange") {
                                   std::lock_guard lock(mutex_);
                                   heldWatches_.push_back(std::move(r));
                                   lookupAsked_.notify_all();
                                   return;
                                 }
                                 if (call.method != "getInternalAddress") {
                                   r.not_implemented();
                                   return;
                                 }
                                 handleLookup(std::move(r));
                               });
  platformThread_ = std::thread([this] { platform_.run(); });
}

AppUnderTest::~AppUnderTest() {
  // The relay's wait for an address change ends while the engine still
  // runs, so that no coroutine is left waiting for an answer that no loop
  // would deliver.
  std::deque<plovren::MethodResult> watches;
  {
    std::lock_guard lock(mutex_);
    watches.swap(heldWatches_);
  }
  if (!watches.empty()) {
    std::promise<void> answered;
    platform_.post([&] {
      for (auto& watch : watches) watch.error("gone", "the test ended");
      answered.set_value();
    });
    answered.get_future().wait();
    onUiThread([] {});  // runs after the answers, which were posted first
  }
  engine_->shutdown();
  {
    // Lookups still held fail now: nobody waits for them any more.
    std::lock_guard lock(mutex_);
    for (auto& held : heldLookups_) held.error("gone", "the test ended");
    heldLookups_.clear();
  }
  // Posted: run() clears an earlier stop(), and the thread may not be in run() yet.
  platform_.post([this] { platform_.stop(); });
  platformThread_.join();
  engine_.reset();
}

bool AppUnderTest::start() {
  attachment_ = engine_->attach_view(view_);
  return engine_->start();
}

void AppUnderTest::onUiThread(const std::function<void()>& fn) {
  auto done = std::make_shared<std::promise<void>>();
  auto finished = done->get_future();
  engine_->loop().post([fn, done] {
    fn();
    done->set_value();
  });
  // A UI thread that does not come back in this time is stuck: the test
  // cannot go on, and waiting longer would only hide where.
  if (finished.wait_for(10s) != std::future_status::ready) {
    std::fprintf(stderr, "the UI thread did not run the test's step within 10 s\n");
    std::abort();
  }
}

plovren::Bitmap AppUnderTest::advance(std::chrono::nanoseconds duration) {
  plovren::Bitmap frame;
  onUiThread([&] {
    view_.view.advance(duration);
    frame = view_.view.frame();
  });
  return frame;
}

std::optional<std::chrono::steady_clock::time_point> AppUnderTest::advanceUntil(
    const std::function<bool(const plovren::Bitmap&)>& done, std::chrono::milliseconds limit, plovren::Bitmap* last) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  auto previous = std::chrono::steady_clock::now();
  for (;;) {
    // The app's time follows the clock, but never by more than a step at a
    // time: after a stall of the test (a busy machine) a toast that came and
    // went meanwhile would otherwise never be seen, or be seen half gone.
    const auto now = std::chrono::steady_clock::now();
    plovren::Bitmap frame = advance(std::min<std::chrono::nanoseconds>(now - previous, kLongestStep));
    previous = now;
    const bool reached = frame.width() > 0 && done(frame);
    if (last) *last = std::move(frame);
    if (reached) return now;
    if (now > deadline) return std::nullopt;
    std::this_thread::sleep_for(5ms);
  }
}

void AppUnderTest::click(plovren::Point position) {
  onUiThread([&] { view_.view.click(position); });
}

std::vector<std::string> AppUnderTest::routeNames() {
  std::vector<std::string> names;
  onUiThread([&] {
    // The application attaches its AppFrame; the accessors used here are
    // inline, so they read the library's own objects.
    auto* frame = static_cast<plovren::ui::AppFrame*>(view_.client);
    if (!frame || !frame->navigator()) return;
    for (const auto& route : frame->navigator()->routes()) names.push_back(route->name());
  });
  return names;
}

int AppUnderTest::lookups() const {
  std::lock_guard lock(mutex_);
  return lookups_;
}

bool AppUnderTest::waitForLookups(int count, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return lookupAsked_.wait_for(lock, limit, [&] { return lookups_ >= count; });
}

void AppUnderTest::answerLookup(std::optional<std::string> address) {
  std::lock_guard lock(mutex_);
  if (heldLookups_.empty()) {
    ADD_FAILURE() << "no lookup is waiting for an answer";
    return;
  }
  // Answered on the platform thread, where plugins answer.
  platform_.post([result = heldLookups_.front(), address] { reply(result, address); });
  heldLookups_.pop_front();
}

bool AppUnderTest::changeAddress(std::optional<std::string> address, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  if (!lookupAsked_.wait_for(lock, limit, [&] { return !heldWatches_.empty(); })) return false;
  address_ = address;
  nlohmann::json answer = {{"address", address ? nlohmann::json(*address) : nlohmann::json(nullptr)}};
  platform_.post([result = heldWatches_.front(), answer] { result.success(answer); });
  heldWatches_.pop_front();
  return true;
}

void AppUnderTest::handleLookup(plovren::MethodResult result) {
  std::lock_guard lock(mutex_);
  ++lookups_;
  lookupAsked_.notify_all();
  if (lookup_ == Lookup::held)
    heldLookups_.push_back(std::move(result));
  else
    reply(result, address_);
}

void AppUnderTest::reply(const plovren::MethodResult& result, const std::optional<std::string>& address) {
  if (address)
    result.success(*address);
  else
    result.error("no-address", "the test gives no address");
}
