// The lock-key watch under Wine: it follows Caps Lock and Num Lock from the
// desktop's key events in a process with no window of its own in front (its
// own key state is never asked), presses, repeats of a held key and releases
// alike; it ends its thread and hook when destroyed, and a new one starts
// from the current toggles; it seeds anew only while a window of this
// process is in front: at once on the window's own thread when no key
// message waits there, and from another thread through the window's thread.
// Prints what a key event costs with the hook in place against without.

#ifdef _WIN32

#include "service/lock_key_watch.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <initializer_list>
#include <memory>
#include <thread>
#include <vector>

#include "sink_window.h"

using namespace std::chrono_literals;

namespace {

// A virtual key that no layout assigns: presses of it type nothing.
constexpr WORD kMaskKey = 0xE8;

INPUT keyEvent(WORD vk, bool press) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = vk;
  input.ki.dwFlags = press ? 0 : KEYEVENTF_KEYUP;
  return input;
}

// Injects the events, a press where `presses` is true, of `vk` in one call.
void inject(WORD vk, std::initializer_list<bool> presses) {
  std::vector<INPUT> events;
  for (bool press : presses) events.push_back(keyEvent(vk, press));
  ASSERT_EQ(SendInput(static_cast<UINT>(events.size()), events.data(), sizeof(INPUT)), events.size());
}

// The desktop's toggles as this thread's key state has them (Wine brings
// it up to date from the desktop's when it is asked).
LockKeys desktopView() { return {(GetKeyState(VK_CAPITAL) & 1) != 0, (GetKeyState(VK_NUMLOCK) & 1) != 0}; }

// Microseconds per injected press and release of the mask key.
double microsecondsPerStroke(int strokes) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < strokes; ++i) inject(kMaskKey, {true, false});
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / strokes;
}

// A wait for the hook to have seen `count` lock-key events.
std::function<bool(const LockKeyWatch::Seen&)> lockKeyEventsReach(std::uint64_t count) {
  return [count](const LockKeyWatch::Seen& seen) { return seen.lockKeyEvents >= count; };
}

struct Injection {
  const char* name;
  WORD key;
  std::vector<bool> presses;
  LockKeys flips;  // the toggles it flips
};

}  // namespace

TEST(LockKeyWatch, FollowsTheLockKeysOfTheDesktopAndLeavesNothingBehind) {
  const LockKeys before = desktopView();
  auto watch = std::make_unique<LockKeyWatch>();
  ASSERT_TRUE(watch->hooked());
  EXPECT_EQ(watch->locks(), before);

  const Injection injections[] = {
      {"Caps Lock pressed and released", VK_CAPITAL, {true, false}, {true, false}},
      {"Caps Lock held with repeats", VK_CAPITAL, {true, true, true, false}, {true, false}},
      {"Num Lock pressed and released", VK_NUMLOCK, {true, false}, {false, true}},
      {"Caps Lock pressed twice", VK_CAPITAL, {true, false, true, false}, {false, false}},
      {"Num Lock once more", VK_NUMLOCK, {true, false}, {false, true}},
  };
  LockKeys expected = before;
  std::uint64_t events = watch->seen().lockKeyEvents;
  for (const Injection& injection : injections) {
    SCOPED_TRACE(injection.name);
    std::vector<INPUT> records;
    for (bool press : injection.presses) records.push_back(keyEvent(injection.key, press));
    ASSERT_EQ(SendInput(static_cast<UINT>(records.size()), records.data(), sizeof(INPUT)), records.size());
    events += injection.presses.size();
    ASSERT_TRUE(watch->waitUntil(lockKeyEventsReach(events), 10s)) << "the hook saw " << watch->seen().lockKeyEvents;
    expected.caps ^= injection.flips.caps;
    expected.num ^= injection.flips.num;
    EXPECT_EQ(watch->locks(), expected);
    EXPECT_EQ(desktopView(), expected) << "the desktop toggled otherwise";
  }
  // Each toggle was flipped an even number of times: as found.
  EXPECT_EQ(watch->locks(), before);

  // Destroyed and made anew: the old thread and hook are gone (the
  // destructor returned), the new watch starts from the toggles as they are.
  for (int round = 0; round < 3; ++round) {
    watch = std::make_unique<LockKeyWatch>();
    ASSERT_TRUE(watch->hooked());
    ASSERT_NO_FATAL_FAILURE(inject(VK_CAPITAL, {true, false}));
    ASSERT_TRUE(watch->waitUntil(lockKeyEventsReach(2), 10s));
    EXPECT_EQ(watch->locks().caps, round % 2 == 0 ? !before.caps : before.caps) << "round " << round;
  }
  ASSERT_NO_FATAL_FAILURE(inject(VK_CAPITAL, {true, false}));
  ASSERT_TRUE(watch->waitUntil(lockKeyEventsReach(4), 10s));
  EXPECT_EQ(watch->locks(), before);

  // What a key event of the desktop costs with the hook in place.
  const double with = microsecondsPerStroke(200);
  watch.reset();
  const double without = microsecondsPerStroke(200);
  std::printf("a press and release injected: %.0f us with the lock-key hook, %.0f us without\n", with, without);
}

TEST(LockKeyWatch, SeedsAtOnceWhileAWindowOfThisThreadIsInFrontWithNoKeyWaiting) {
  LockKeyWatch watch;
  ASSERT_TRUE(watch.hooked());
  // No window of this process in front yet.
  EXPECT_FALSE(watch.seedFromOwnWindow());

  const SinkWindow sink = CreateSinkWindow(L"LockKeyWatchTestWindow", L"lock key watch test");
  ASSERT_TRUE(sink.created());
  FocusSinkWindow(sink, 60'000);
  ASSERT_EQ(GetForegroundWindow(), sink.window);
  EXPECT_TRUE(watch.seedFromOwnWindow());

  // A key message waiting in this thread's queue: its view lags behind.
  const LockKeys before = watch.locks();
  ASSERT_NO_FATAL_FAILURE(inject(VK_CAPITAL, {true, false}));
  ASSERT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 10'000, QS_KEY), WAIT_OBJECT_0);
  EXPECT_FALSE(watch.seedFromOwnWindow());
  ASSERT_TRUE(watch.waitUntil(lockKeyEventsReach(2), 10s));
  EXPECT_EQ(watch.locks().caps, !before.caps);

  // Read, the view is current again, and the seed agrees with the hook.
  MSG message;
  while (PeekMessageW(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) DispatchMessageW(&message);
  EXPECT_TRUE(watch.seedFromOwnWindow());
  EXPECT_EQ(watch.locks().caps, !before.caps);

  ASSERT_NO_FATAL_FAILURE(inject(VK_CAPITAL, {true, false}));
  ASSERT_TRUE(watch.waitUntil(lockKeyEventsReach(4), 10s));
  while (PeekMessageW(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) DispatchMessageW(&message);
  EXPECT_EQ(watch.locks(), before);
  EXPECT_EQ(watch.seen().seeds, 2u);
  DestroyWindow(sink.window);
}

// As in the program: the window belongs to one thread, the watch is asked
// on another, which reads no messages; the window's thread takes the seed as
// it reads its next message.
TEST(LockKeyWatch, SeedsFromTheThreadOfOurWindowInFront) {
  LockKeyWatch watch;
  ASSERT_TRUE(watch.hooked());
  EXPECT_FALSE(watch.seedFromOwnWindow());

  std::promise<bool> shown;
  std::promise<DWORD> threadOfWindow;
  std::thread windowThread([&] {
    threadOfWindow.set_value(GetCurrentThreadId());
    const SinkWindow sink = CreateSinkWindow(L"LockKeyWatchTestOtherWindow", L"lock key watch test");
    if (sink.created()) FocusSinkWindow(sink, 60'000);
    shown.set_value(sink.created() && GetForegroundWindow() == sink.window);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    if (sink.created()) DestroyWindow(sink.window);
  });
  const DWORD windowThreadId = threadOfWindow.get_future().get();
  const bool inFront = shown.get_future().get();
  EXPECT_TRUE(inFront);
  if (inFront) {
    EXPECT_TRUE(watch.seedFromOwnWindow());
    EXPECT_TRUE(watch.waitUntil([](const LockKeyWatch::Seen& seen) { return seen.seeds >= 1; }, 10s));
    EXPECT_EQ(watch.locks(), desktopView());
    // Asked again: the hook is in place already, and seeds again.
    EXPECT_TRUE(watch.seedFromOwnWindow());
    EXPECT_TRUE(watch.waitUntil([](const LockKeyWatch::Seen& seen) { return seen.seeds >= 2; }, 10s));
  }
  PostThreadMessageW(windowThreadId, WM_QUIT, 0, 0);
  windowThread.join();
}

#endif
