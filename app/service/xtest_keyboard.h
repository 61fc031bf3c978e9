#pragma once
// XTestKeyboard: the X11 back end of KeyboardManager, through the XTEST
// extension, for the native Linux build.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/keyboard_layout.h"
#include "service/keyboard_manager.h"

struct _XDisplay;
struct _XkbDesc;

class XTestKeyboard : public KeyboardManager {
 public:
  // Connects to the display (DISPLAY when empty), checks for XTEST and XKB,
  // reads the keymap and looks up the keycode of Return. Throws
  // KeyboardUnavailable with the reason when any of that fails.
  static std::unique_ptr<XTestKeyboard> open(const std::string& display_name = {});
  ~XTestKeyboard() override;
  XTestKeyboard(const XTestKeyboard&) = delete;
  XTestKeyboard& operator=(const XTestKeyboard&) = delete;

  // Types the character in the keymap's active group, whatever the lock
  // keys; modifier keys the user holds are lifted for the stroke and pressed
  // again after it. A new keymap (another layout) is noticed before the
  // next character. Where no key gives the character, a keycode without
  // symbols is bound to it, and stays bound until the keyboard is closed.
  // XTEST does not say whether the server took a key: a stroke sent is
  // taken; refused only when nothing can type the character (no key, no
  // spare keycode).
  KeyResult sendKey(char16_t character) override;
  // The only refusal there is here.
  KeyRefusal whyRefused() const override { return {KeyRefusal::Cause::noKey, {}}; }

 private:
  XTestKeyboard(_XDisplay* display, _XkbDesc* keymap, int xkbEventBase);
  void reloadKeymapIfChanged();
  void reloadKeymap();
  std::optional<KeyStroke> lookUp(unsigned long keysym, unsigned lockedMods, int group) const;
  bool bindSpareKeycode(unsigned long keysym);
  std::vector<unsigned char> heldModifierKeys(unsigned baseMods) const;
  void fake(unsigned keycode, bool press);

  _XDisplay* display_;
  _XkbDesc* keymap_;
  int xkbEventBase_;
  std::vector<unsigned char> boundSpares_;  // keycodes this keyboard bound, unbound when it closes
};
