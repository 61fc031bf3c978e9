#include "service/lock_key_watch.h"

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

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

}  // namespace

struct LockKeyWatch::State {
  // The toggles and the count of lock-key events, changed by the hook's
  // thread and by a seed on the caller's; the toggles are published for
  // readers that take no lock.
  std::mutex mutex;
  std::condition_variable seen;
  LockToggles toggles;
  std::uint64_t events = 0;
  std::atomic<unsigned> published{0};  // bit 0 Caps Lock, bit 1 Num Lock

  std::thread thread;
  DWORD threadId = 0;
  bool hooked = false;

  // The watch whose hook runs on this thread.
  static thread_local State* current;

  void publish() {
    const LockKeys on = toggles.on();
    published.store((on.caps ? 1u : 0u) | (on.num ? 2u : 0u), std::memory_order_release);
  }

  void seed(const View& view) {
    std::lock_guard lock(mutex);
    toggles.seed(view.on, view.held);
    publish();
  }

  void note(DWORD virtualKey, KeyTransition transition) {
    {
      std::lock_guard lock(mutex);
      if (!toggles.key(virtualKey, transition)) return;
      ++events;
      publish();
    }
    seen.notify_all();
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
  if (!state_->hooked)
    plovren::write_console_line("lock keys: no keyboard hook (error " + std::to_string(error) +
                                "); Caps Lock and Num Lock are read from the typing thread's own view");
  // Seeded once the hook is in, so that every lock key after the seed is
  // followed.
  state_->seed(viewOfThisThread());
}

LockKeyWatch::~LockKeyWatch() {
  if (!state_->thread.joinable()) return;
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

bool LockKeyWatch::reseedIfCurrent() {
  // This thread's view is brought up to date when its window becomes the
  // foreground and then follows each key message as the thread reads it: a
  // key message still waiting would make it stale.
  HWND foreground = GetForegroundWindow();
  if (foreground == nullptr || GetWindowThreadProcessId(foreground, nullptr) != GetCurrentThreadId()) return false;
  if (HIWORD(GetQueueStatus(QS_KEY)) & QS_KEY) return false;
  state_->seed(viewOfThisThread());
  return true;
}

std::uint64_t LockKeyWatch::lockKeyEvents() const {
  std::lock_guard lock(state_->mutex);
  return state_->events;
}

bool LockKeyWatch::waitForLockKeyEvents(std::uint64_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(state_->mutex);
  return state_->seen.wait_for(lock, timeout, [&] { return state_->events >= count; });
}
