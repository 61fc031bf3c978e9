#include "service/recording_keyboard.h"

#include <plovren/event_loop.h>

#include <algorithm>

KeyResult RecordingKeyboard::sendKey(char16_t character) {
  const auto key = keyFor(character);
  if (!key) return KeyResult::refused;
  record(*key, Direction::down);
  record(*key, Direction::up);
  return KeyResult::taken;
}

std::vector<VirtualKey> RecordingKeyboard::pressedKeys() const {
  std::vector<VirtualKey> keys;
  for (const auto& event : events_)
    if (event.direction == Direction::down) keys.push_back(event.key);
  return keys;
}

void RecordingKeyboard::record(VirtualKey key, Direction direction) {
  events_.push_back({key, direction, std::chrono::steady_clock::now()});
  // Waiters resume in a later turn: sendKey is called from inside a typing
  // sequence, which must not find a test running on its stack.
  auto ready = std::stable_partition(waiters_.begin(), waiters_.end(),
                                     [this](const Waiter& w) { return w.count > events_.size(); });
  for (auto it = ready; it != waiters_.end(); ++it) {
    auto awaiting = it->awaiting;
    plovren::EventLoop::current().post([awaiting] { awaiting.resume(); });
  }
  waiters_.erase(ready, waiters_.end());
}
