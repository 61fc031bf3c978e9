#include "service/send_input_keyboard.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "service/input_target.h"
#include "service/keyboard_layout.h"

static_assert(sizeof(INPUT) == 40, "the key record is the 64-bit INPUT layout");

namespace {

// The layout that will turn the keys into characters: that of the thread
// owning the foreground window (the focused window's thread), else ours.
HKL foregroundLayout() {
  HWND foreground = GetForegroundWindow();
  const DWORD thread = foreground ? GetWindowThreadProcessId(foreground, nullptr) : 0;
  return GetKeyboardLayout(thread);
}

// What `vk` types in `layout` with `held` down and the locks as given.
char32_t characterOf(UINT vk, Modifiers held, HKL layout, LockKeys locks) {
  std::array<BYTE, 256> state{};
  if (locks.caps) state[VK_CAPITAL] = 1;
  if (locks.num) state[VK_NUMLOCK] = 1;
  if (has(held, Modifiers::shift)) state[VK_SHIFT] = state[VK_LSHIFT] = 0x80;
  if (has(held, Modifiers::level3)) state[VK_CONTROL] = state[VK_LCONTROL] = state[VK_MENU] = state[VK_RMENU] = 0x80;
  std::array<wchar_t, 8> text{};
  const UINT scan = MapVirtualKeyExW(vk, MAPVK_VK_TO_VSC, layout);
  // Flag 4: leave the keyboard state (a pending dead key) as it is, which
  // Windows honours from 10 version 1607 on; before, this look-up may take a
  // dead key the user left pending, which is why it runs once per layout.
  int n = ToUnicodeEx(vk, scan, state.data(), text.data(), static_cast<int>(text.size()), 4, layout);
  if (n < 0) {
    // A dead key: press it once more so that it is not left pending.
    std::array<wchar_t, 8> discard{};
    ToUnicodeEx(vk, scan, state.data(), discard.data(), static_cast<int>(discard.size()), 4, layout);
    return 0;
  }
  return n == 1 ? static_cast<char32_t>(text[0]) : 0;
}

// The key and modifiers that type `character` in `layout`, if any key does.
std::optional<KeyStroke> strokeIn(HKL layout, wchar_t character, LockKeys locks) {
  const SHORT found = VkKeyScanExW(character, layout);
  if (found == -1) return std::nullopt;
  const UINT vk = LOBYTE(found);
  LayoutKey key{vk, {}};
  for (Modifiers held : kModifierCombinations) {
    if (has(held, Modifiers::level5)) continue;  // no such level on Windows
    key.outcomes.push_back({held, characterOf(vk, held, layout, locks)});
  }
  return strokeFor(character, std::span<const LayoutKey>(&key, 1));
}

// The ten digits' strokes in a layout under one lock state.
DigitStrokeCache::Digits resolveDigits(std::uintptr_t handle, LockKeys locks) {
  const HKL layout = reinterpret_cast<HKL>(handle);
  DigitStrokeCache::Digits digits;
  for (std::size_t digit = 0; digit < digits.size(); ++digit)
    digits[digit] = strokeIn(layout, static_cast<wchar_t>(L'0' + digit), locks);
  return digits;
}

// Modifier keys the user holds now, each as its left or right virtual key.
std::vector<WORD> heldModifiers() {
  static constexpr std::array<WORD, 8> kModifierKeys = {VK_LSHIFT, VK_RSHIFT, VK_LCONTROL, VK_RCONTROL,
                                                        VK_LMENU,  VK_RMENU,  VK_LWIN,     VK_RWIN};
  std::vector<WORD> held;
  for (WORD vk : kModifierKeys)
    if (GetAsyncKeyState(vk) & 0x8000) held.push_back(vk);
  return held;
}

// A virtual key that no layout assigns.
constexpr WORD kMaskKey = 0xE8;

bool isExtended(WORD vk) { return vk == VK_RCONTROL || vk == VK_RMENU || vk == VK_LWIN || vk == VK_RWIN; }

// A key event as the keyboard would make it: the virtual key with the scan
// code of its key in `layout` (programs that read scan codes, and remote
// desktop clients that forward them, see a real key), extended where the key
// is one of the right-hand or Windows keys. A key that the layout does not
// place (the mask key) gets scan code 0.
INPUT keyEvent(WORD vk, bool press, HKL layout) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = vk;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyExW(vk, MAPVK_VK_TO_VSC, layout));
  input.ki.dwFlags = (press ? 0 : KEYEVENTF_KEYUP) | (isExtended(vk) ? KEYEVENTF_EXTENDEDKEY : 0);
  return input;
}

INPUT unicodeEvent(wchar_t character, bool press) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wScan = character;
  input.ki.dwFlags = KEYEVENTF_UNICODE | (press ? 0 : KEYEVENTF_KEYUP);
  return input;
}

// The plain stroke, where the layout gives the character on the key itself
// and the user holds no modifier: one 40-byte INPUT record from the process
// heap, sent as two separate one-event SendInput calls, the press and the
// release of the key. True when both were inserted.
bool plainStroke(WORD vk, HKL layout) {
  HANDLE heap = GetProcessHeap();
  auto* record = static_cast<INPUT*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, sizeof(INPUT)));
  if (record == nullptr) throw std::bad_alloc();
  *record = keyEvent(vk, true, layout);
  const UINT pressed = SendInput(1, record, sizeof(INPUT));
  record->ki.dwFlags |= KEYEVENTF_KEYUP;
  const UINT released = SendInput(1, record, sizeof(INPUT));
  HeapFree(heap, 0, record);
  return pressed == 1 && released == 1;
}

}  // namespace

// Any other stroke goes in one SendInput call, so that no real key press can
// come between its events: modifier keys the user holds are lifted, Shift
// and/or AltGr pressed, the key pressed and released, the added modifiers
// released in reverse order and the user's pressed again. A character that
// no key of the layout gives is sent as a Unicode character event.
SendInputKeyboard::SendInputKeyboard() : digits_(resolveDigits) {}

bool SendInputKeyboard::focusIsOurs() const {
  if (!foregroundIsOurs()) return false;
  locks_.seedFromOwnWindow();
  return true;
}

KeyResult SendInputKeyboard::refuse(KeyRefusal why) {
  lastRefusal_ = std::move(why);
  return KeyResult::refused;
}

KeyResult SendInputKeyboard::sendKey(char16_t unit) {
  if (!keyFor(unit)) return refuse({KeyRefusal::Cause::noKey, {}});
  // Our own window in front (the user clicked it, or is closing it): its
  // thread may be busy ending the program, and a key there is lost anyway.
  if (focusIsOurs()) return refuse({KeyRefusal::Cause::ownWindow, {}});
  const wchar_t character = static_cast<wchar_t>(unit);
  const std::vector<WORD> held = heldModifiers();
  const HKL layout = foregroundLayout();
  std::optional<KeyStroke> stroke;
  if (character == L'\r')
    stroke = KeyStroke{VK_RETURN, Modifiers::none};
  else
    stroke = digits_.stroke(reinterpret_cast<std::uintptr_t>(layout), locks_.locks(), character - L'0');
  if (stroke && stroke->held == Modifiers::none && held.empty())
    return plainStroke(static_cast<WORD>(stroke->code), layout) ? KeyResult::taken : refuse(whyInputIsRefused());

  std::vector<INPUT> events;
  // Lifting a held Alt or Windows key with nothing typed under it would open
  // the menu bar or the Start menu: a key without a meaning goes first.
  for (WORD vk : held) {
    if (vk == VK_LMENU || vk == VK_RMENU || vk == VK_LWIN || vk == VK_RWIN) {
      events.push_back(keyEvent(kMaskKey, true, layout));
      events.push_back(keyEvent(kMaskKey, false, layout));
      break;
    }
  }
  for (WORD vk : held) events.push_back(keyEvent(vk, false, layout));
  if (stroke) {
    std::vector<WORD> around;
    if (has(stroke->held, Modifiers::shift)) around.push_back(VK_LSHIFT);
    // AltGr is Left Ctrl with Right Alt, as the physical key produces it.
    if (has(stroke->held, Modifiers::level3)) around.insert(around.end(), {VK_LCONTROL, VK_RMENU});
    for (WORD vk : around) events.push_back(keyEvent(vk, true, layout));
    events.push_back(keyEvent(static_cast<WORD>(stroke->code), true, layout));
    events.push_back(keyEvent(static_cast<WORD>(stroke->code), false, layout));
    for (auto it = around.rbegin(); it != around.rend(); ++it) events.push_back(keyEvent(*it, false, layout));
  } else {
    events.push_back(unicodeEvent(character, true));
    events.push_back(unicodeEvent(character, false));
  }
  for (WORD vk : held) events.push_back(keyEvent(vk, true, layout));
  const UINT inserted = SendInput(static_cast<UINT>(events.size()), events.data(), sizeof(INPUT));
  return inserted == events.size() ? KeyResult::taken : refuse(whyInputIsRefused());
}

std::shared_ptr<KeyboardManager> KeyboardManager::createSystem() { return std::make_shared<SendInputKeyboard>(); }
