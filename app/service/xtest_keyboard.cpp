#include "service/xtest_keyboard.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <array>

namespace {

// Modifiers that change what a key types and that a user may be holding:
// all but Lock and NumLock (Mod2), which are toggles read from the state.
constexpr unsigned kHoldableMods = ShiftMask | ControlMask | Mod1Mask | Mod3Mask | Mod4Mask | Mod5Mask;

// The first keycode whose first level, in any group, is `keysym`; 0 if none.
unsigned char keycodeOf(XkbDescPtr keymap, KeySym keysym) {
  for (int kc = keymap->min_key_code; kc <= keymap->max_key_code; ++kc)
    for (int group = 0; group < XkbKeyNumGroups(keymap, kc); ++group)
      if (XkbKeySymEntry(keymap, kc, 0, group) == keysym) return static_cast<unsigned char>(kc);
  return 0;
}

bool keyCarries(XkbDescPtr keymap, int kc, KeySym keysym) {
  const int count = XkbKeyNumSyms(keymap, kc);
  const KeySym* syms = XkbKeySymsPtr(keymap, kc);
  for (int i = 0; i < count; ++i)
    if (syms[i] == keysym) return true;
  return false;
}

// The modifier key of a level and the real modifier it sets.
struct LevelKey {
  unsigned char keycode = 0;
  unsigned mask = 0;
};

LevelKey levelKey(XkbDescPtr keymap, KeySym keysym, unsigned fallbackMask) {
  LevelKey key{keycodeOf(keymap, keysym), 0};
  if (key.keycode != 0) key.mask = keymap->map->modmap[key.keycode];
  if (key.mask == 0) key.mask = fallbackMask;
  return key;
}

struct LevelKeys {
  LevelKey shift, level3, level5;
};

LevelKeys levelKeys(XkbDescPtr keymap) {
  LevelKeys keys{levelKey(keymap, XK_Shift_L, ShiftMask), levelKey(keymap, XK_ISO_Level3_Shift, 0),
                 levelKey(keymap, XK_ISO_Level5_Shift, 0)};
  if (keys.shift.keycode == 0) keys.shift = levelKey(keymap, XK_Shift_R, ShiftMask);
  return keys;
}

}  // namespace

std::unique_ptr<XTestKeyboard> XTestKeyboard::open(const std::string& display_name) {
  Display* display = XOpenDisplay(display_name.empty() ? nullptr : display_name.c_str());
  if (display == nullptr) {
    const std::string shown = display_name.empty() ? XDisplayName(nullptr) : display_name;
    throw KeyboardUnavailable(shown.empty() ? std::string("DISPLAY is not set: keys cannot be typed")
                                            : "cannot open the X display \"" + shown + "\": keys cannot be typed");
  }
  auto refuse = [display](const std::string& what) {
    std::string name = DisplayString(display);
    XCloseDisplay(display);
    throw KeyboardUnavailable("the X display \"" + name + "\" " + what + ": keys cannot be typed");
  };
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) refuse("has no XTEST extension");
  int opcode = 0, xkb_event_base = 0;
  major = XkbMajorVersion;
  minor = XkbMinorVersion;
  if (!XkbQueryExtension(display, &opcode, &xkb_event_base, &error_base, &major, &minor))
    refuse("has no XKB extension");
  XkbDescPtr keymap = XkbGetMap(display, XkbAllClientInfoMask, XkbUseCoreKbd);
  if (keymap == nullptr) refuse("gave no keyboard map");
  if (keycodeOf(keymap, XK_Return) == 0) {
    XkbFreeKeyboard(keymap, 0, True);
    refuse("has no key for Return in its keyboard map");
  }
  // A new layout (setxkbmap, another keyboard) must be seen before the next key.
  XkbSelectEvents(display, XkbUseCoreKbd, XkbNewKeyboardNotifyMask | XkbMapNotifyMask,
                  XkbNewKeyboardNotifyMask | XkbMapNotifyMask);
  return std::unique_ptr<XTestKeyboard>(new XTestKeyboard(display, keymap, xkb_event_base));
}

XTestKeyboard::XTestKeyboard(_XDisplay* display, _XkbDesc* keymap, int xkbEventBase)
    : display_(display), keymap_(keymap), xkbEventBase_(xkbEventBase) {}

XTestKeyboard::~XTestKeyboard() {
  for (unsigned char kc : boundSpares_) {
    KeySym nothing = NoSymbol;
    XChangeKeyboardMapping(display_, kc, 1, &nothing, 1);
  }
  XSync(display_, False);
  XkbFreeKeyboard(keymap_, 0, True);
  XCloseDisplay(display_);
}

void XTestKeyboard::reloadKeymap() {
  XkbDescPtr fresh = XkbGetMap(display_, XkbAllClientInfoMask, XkbUseCoreKbd);
  if (fresh == nullptr) return;  // keep the old map rather than none
  XkbFreeKeyboard(keymap_, 0, True);
  keymap_ = fresh;
}

void XTestKeyboard::reloadKeymapIfChanged() {
  bool changed = false;
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type == xkbEventBase_) changed = true;
  }
  if (changed) reloadKeymap();
}

std::optional<KeyStroke> XTestKeyboard::lookUp(unsigned long keysym, unsigned lockedMods, int group) const {
  const LevelKeys levels = levelKeys(keymap_);
  std::vector<LayoutKey> keys;
  for (int kc = keymap_->min_key_code; kc <= keymap_->max_key_code; ++kc) {
    if (!keyCarries(keymap_, kc, keysym)) continue;
    LayoutKey key{static_cast<std::uint32_t>(kc), {}};
    for (Modifiers held : kModifierCombinations) {
      if ((has(held, Modifiers::level3) && levels.level3.keycode == 0) ||
          (has(held, Modifiers::level5) && levels.level5.keycode == 0))
        continue;
      unsigned mods = lockedMods;
      if (has(held, Modifiers::shift)) mods |= levels.shift.mask;
      if (has(held, Modifiers::level3)) mods |= levels.level3.mask;
      if (has(held, Modifiers::level5)) mods |= levels.level5.mask;
      unsigned consumed = 0;
      KeySym produced = NoSymbol;
      if (!XkbTranslateKeyCode(keymap_, static_cast<KeyCode>(kc), XkbBuildCoreState(mods, group), &consumed, &produced))
        continue;
      // Digits and Return: the keysym is the character's own code.
      key.outcomes.push_back({held, produced == keysym ? static_cast<char32_t>(keysym) : 0});
    }
    keys.push_back(std::move(key));
  }
  return strokeFor(static_cast<char32_t>(keysym), keys);
}

bool XTestKeyboard::bindSpareKeycode(unsigned long keysym) {
  for (int kc = keymap_->max_key_code; kc >= keymap_->min_key_code; --kc) {
    if (XkbKeyNumSyms(keymap_, kc) != 0) continue;
    KeySym symbol = keysym;
    XChangeKeyboardMapping(display_, kc, 1, &symbol, 1);
    XSync(display_, False);
    boundSpares_.push_back(static_cast<unsigned char>(kc));
    reloadKeymap();
    return true;
  }
  return false;
}

std::vector<unsigned char> XTestKeyboard::heldModifierKeys(unsigned baseMods) const {
  std::vector<unsigned char> held;
  if ((baseMods & kHoldableMods) == 0) return held;
  std::array<char, 32> down{};
  XQueryKeymap(display_, down.data());
  for (int kc = keymap_->min_key_code; kc <= keymap_->max_key_code; ++kc) {
    const bool pressed = (down[static_cast<std::size_t>(kc / 8)] >> (kc % 8)) & 1;
    if (pressed && (keymap_->map->modmap[kc] & kHoldableMods) != 0) held.push_back(static_cast<unsigned char>(kc));
  }
  return held;
}

void XTestKeyboard::fake(unsigned keycode, bool press) {
  XTestFakeKeyEvent(display_, keycode, press ? True : False, CurrentTime);
  XFlush(display_);
}

// The keycode and level that give the character in the keymap's active group
// with the locks as they are, with Shift or the level's modifier held around
// it. Each fake event is flushed at once.
KeyResult XTestKeyboard::sendKey(char16_t character) {
  if (!keyFor(character)) return KeyResult::refused;
  reloadKeymapIfChanged();
  XkbStateRec state{};
  XkbGetState(display_, XkbUseCoreKbd, &state);
  // A digit's keysym is its character's code.
  const KeySym keysym = character == u'\r' ? XK_Return : static_cast<KeySym>(XK_0 + (character - u'0'));
  const unsigned locked = state.locked_mods | state.latched_mods;
  std::optional<KeyStroke> stroke = lookUp(keysym, locked, state.group);
  if (!stroke && bindSpareKeycode(keysym)) stroke = lookUp(keysym, locked, state.group);
  if (!stroke) return KeyResult::refused;  // no key and no spare keycode: nothing can type it

  // Modifiers the user holds would turn the digit into a shortcut or another
  // level: they are lifted for the stroke and pressed again after it.
  const std::vector<unsigned char> held = heldModifierKeys(state.base_mods);
  const LevelKeys levels = levelKeys(keymap_);
  std::vector<unsigned> around;
  if (has(stroke->held, Modifiers::shift)) around.push_back(levels.shift.keycode);
  if (has(stroke->held, Modifiers::level3)) around.push_back(levels.level3.keycode);
  if (has(stroke->held, Modifiers::level5)) around.push_back(levels.level5.keycode);

  for (unsigned kc : held) fake(kc, false);
  for (unsigned kc : around) fake(kc, true);
  fake(stroke->code, true);
  fake(stroke->code, false);
  for (auto it = around.rbegin(); it != around.rend(); ++it) fake(*it, false);
  for (unsigned kc : held) fake(kc, true);
  return KeyResult::taken;
}

std::shared_ptr<KeyboardManager> KeyboardManager::createSystem() { return XTestKeyboard::open(); }
