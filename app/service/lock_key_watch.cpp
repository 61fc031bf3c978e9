#include "service/lock_key_watch.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <plovren/console_line.h>

#include "service/lock_toggles.h"

namespace {

struct View {
  LockKeys on;
  LockKeys held;
};

// The calling thread's key state: current only while that thread has read
// every key message of the desktop's input (its window in front).
View viewOfThisThread() {
  const SHORT caps = GetKeyState(VK_CAPITAL);
  const SHORT num = GetKeyState(VK_NUMLOCK);
  return {{(caps & 1) != 0, (num & 1) != 0}, {(caps & 0x8000) != 0, (num & 0x8000) != 0}};
}

// True when the calling thread's view is current: the foreground window is
// one of its own, and no key message waits in its queue.
bool thisThreadsViewIsCurrent() {
  HWND foreground = GetForegroundWindow();
  if (foreground == nullptr || GetWindowThreadProcessId(foreground, nullptr) != GetCurrentThreadId()) return false;
  return (HIWORD(GetQueueStatus(QS_KEY)) & QS_KEY) == 0;
}

}  // namespace

struct LockKeyWatch::State {
  // The toggles and what was seen, changed by the hook's thread and by a
  // seed on another; the toggles are also published for readers that take
  // no lock.
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  LockToggles toggles;
  Seen counts;
  std::atomic<unsigned> published{0};  // bit 0 Caps Lock, bit 1 Num Lock

  std::thread thread;
  DWORD threadId = 0;
  bool hooked = false;

  // Message hooks on window threads of this process, by thread; a seed is
  // wanted from whichever of them has the foreground window.
  std::map<DWORD, HHOOK> windowThreadHooks;
  bool seedWanted = false;  // under `watchesMutex`

  // The watch whose low-level hook runs on this thread.
  static thread_local State* current;
  // Every watch of the process, for the message hooks, which carry no data;
  // `anySeedWanted` lets them pass a message by without taking the lock.
  static std::mutex watchesMutex;
  static std::vector<State*> watches;
  static std::atomic<bool> anySeedWanted;

  void publish() {
    const LockKeys on = toggles.on();
    published.store((on.caps ? 1u : 0u) | (on.num ? 2u : 0u), std::memory_order_release);
  }

  void seed(const View& view, bool count) {
    {
      std::lock_guard lock(mutex);
      toggles.seed(view.on, view.held);
      if (count) ++counts.seeds;
      publish();
    }
    changed.notify_all();
  }

  void note(DWORD virtualKey, KeyTransition transition) {
    {
      std::lock_guard lock(mutex);
      if (!toggles.key(virtualKey, transition)) return;
      ++counts.lockKeyEvents;
      publish();
    }
    changed.notify_all();
  }

  // Called for every key event of the desktop, before the focused window's
  // thread gets it; the system moves on without a hook that takes too long,
  // so it only notes the lock keys, and always passes the event on.
  static LRESULT CALLBACK onKey(int code, WPARAM message, LPARAM data) {
    if (code == HC_ACTION && current != nullptr) {
      const auto* event = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
      if (event->vkCode == VK_CAPITAL || event->vkCode == VK_NUMLOCK)
        current->note(event->vkCode, (event->flags & LLKHF_UP) ? KeyTransition::release : KeyTransition::press);
    }
    return CallNextHookEx(nullptr, code, message, data);
  }

  // Called on a window thread of this process as it takes a message from its
  // queue. A key message being taken updates the thread's view only as it is
  // read: the seed waits for the next message.
  static LRESULT CALLBACK onWindowThreadMessage(int code, WPARAM removed, LPARAM data) {
    if (code == HC_ACTION && anySeedWanted.load(std::memory_order_acquire)) {
      const auto* message = reinterpret_cast<const MSG*>(data);
      if (!(message->message >= WM_KEYFIRST && message->message <= WM_KEYLAST) && thisThreadsViewIsCurrent())
        seedWatchesWanting(viewOfThisThread());
    }
    return CallNextHookEx(nullptr, code, removed, data);
  }

  static void seedWatchesWanting(const View& view) {
    std::lock_guard lock(watchesMutex);
    for (State* watch : watches) {
      if (!watch->seedWanted) continue;
      watch->seedWanted = false;
      watch->seed(view, true);
    }
    anySeedWanted.store(false, std::memory_order_release);
  }

  // The hook's thread: the system calls a low-level hook on the thread that
  // installed it, from within that thread's message loop. Tells `ready` the
  // error that refused the hook, or 0.
  void run(std::promise<DWORD> ready) {
    current = this;
    threadId = GetCurrentThreadId();
    MSG message;
    // The message queue that the destructor's WM_QUIT is posted to.
    PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    // A keyboard event waits for the hooks of the desktop: this thread only
    // notes it, ahead of the program's other work.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&State::onKey), &module);
    HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, &State::onKey, module, 0);
    ready.set_value(hook != nullptr ? 0 : (GetLastError() != 0 ? GetLastError() : ERROR_INVALID_FUNCTION));
    if (hook == nullptr) return;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    }
    UnhookWindowsHookEx(hook);
  }
};

thread_local LockKeyWatch::State* LockKeyWatch::State::current = nullptr;
std::mutex LockKeyWatch::State::watchesMutex;
std::vector<LockKeyWatch::State*> LockKeyWatch::State::watches;
std::atomic<bool> LockKeyWatch::State::anySeedWanted{false};

LockKeyWatch::LockKeyWatch() : state_(std::make_unique<State>()) {
  std::promise<DWORD> ready;
  auto refused = ready.get_future();
  DWORD error = 0;
  try {
    state_->thread = std::thread(&State::run, state_.get(), std::move(ready));
    error = refused.get();
  } catch (const std::system_error& e) {
    error = static_cast<DWORD>(e.code().value());
  }
  if (state_->thread.joinable() && error != 0) state_->thread.join();
  state_->hooked = error == 0;
  if (!state_->hooked) {
    plovren::write_console_line("lock keys: no keyboard hook (error " + std::to_string(error) +
                                "); Caps Lock and Num Lock are read from the typing thread's own view");
    return;
  }
  {
    std::lock_guard lock(State::watchesMutex);
    State::watches.push_back(state_.get());
  }
  // Seeded once the hook is in, so that every lock key after the seed is
  // followed: from this thread's view, the best there is until a window of
  // ours is in front, which it is when the program has just started.
  state_->seed(viewOfThisThread(), false);
  seedFromOwnWindow();
}

LockKeyWatch::~LockKeyWatch() {
  if (!state_->hooked) return;
  {
    // Once out of the list, no message hook touches this watch.
    std::lock_guard lock(State::watchesMutex);
    std::erase(State::watches, state_.get());
    for (const auto& [thread, hook] : state_->windowThreadHooks) UnhookWindowsHookEx(hook);
  }
  // Nothing else posts to the thread, so its queue has room for this.
  PostThreadMessageW(state_->threadId, WM_QUIT, 0, 0);
  state_->thread.join();
}

bool LockKeyWatch::hooked() const { return state_->hooked; }

LockKeys LockKeyWatch::locks() const {
  if (!state_->hooked) return viewOfThisThread().on;
  const unsigned on = state_->published.load(std::memory_order_acquire);
  return {(on & 1u) != 0, (on & 2u) != 0};
}

bool LockKeyWatch::seedFromOwnWindow() {
  if (!state_->hooked) return false;
  HWND foreground = GetForegroundWindow();
  DWORD process = 0;
  const DWORD thread = foreground ? GetWindowThreadProcessId(foreground, &process) : 0;
  if (foreground == nullptr || process != GetCurrentProcessId()) return false;
  if (thread == GetCurrentThreadId()) {
    if (!thisThreadsViewIsCurrent()) return false;
    state_->seed(viewOfThisThread(), true);
    return true;
  }
  std::lock_guard lock(State::watchesMutex);
  if (!state_->windowThreadHooks.contains(thread)) {
    // A hook on a thread of this very process needs no module.
    HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, &State::onWindowThreadMessage, nullptr, thread);
    if (hook == nullptr) return false;
    state_->windowThreadHooks.emplace(thread, hook);
  }
  state_->seedWanted = true;
  State::anySeedWanted.store(true, std::memory_order_release);
  // So that the thread takes a message soon, even with nothing else to do.
  PostMessageW(foreground, WM_NULL, 0, 0);
  return true;
}

LockKeyWatch::Seen LockKeyWatch::seen() const {
  std::lock_guard lock(state_->mutex);
  return state_->counts;
}

bool LockKeyWatch::waitUntil(const std::function<bool(const Seen&)>& done, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(state_->mutex);
  return state_->changed.wait_for(lock, timeout, [&] { return done(state_->counts); });
}
