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

  // Types the key's character: the keycode and level that give it in the
  // keymap's active group with the locks as they are, with Shift or the
  // level's modifier held around it, and modifier keys that the user holds
  // lifted for the stroke and pressed again after it. Where no key gives
  // the digit, a keycode without symbols is bound to it (and stays bound
  // until the keyboard is closed). Each fake event is flushed at once.
  void sendKey(VirtualKey key) override;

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
