#include "service/keyboard_choice.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "service/printing_keyboard.h"

namespace {

// Typing still needs a keyboard when the platform offers none (no display,
// no XTEST): the relay keeps answering and says once why nothing is typed.
class UnavailableKeyboard : public KeyboardManager {
 public:
  explicit UnavailableKeyboard(std::string why) : why_(std::move(why)) {}
  KeyResult sendKey(char16_t) override {
    if (!reported_) {
      reported_ = true;
      std::fprintf(stderr, "keys cannot be typed: %s\n", why_.c_str());
    }
    return KeyResult::refused;
  }

 private:
  std::string why_;
  bool reported_ = false;
};

}  // namespace

KeyOutput keyOutputFromArguments(const std::vector<std::string>& arguments) {
  return std::find(arguments.begin(), arguments.end(), "--keys=print") != arguments.end() ? KeyOutput::printed
                                                                                          : KeyOutput::typed;
}

std::shared_ptr<KeyboardManager> createScreenKeyboard(KeyOutput output) {
  if (output == KeyOutput::printed) return std::make_shared<PrintingKeyboard>(stdout);
  try {
    return KeyboardManager::createSystem();
  } catch (const KeyboardUnavailable& e) {
    return std::make_shared<UnavailableKeyboard>(e.what());
  }
}
