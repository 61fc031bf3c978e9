#pragma once
// Which keyboard the service screen types with: the platform's injector, or
// the printing one that tests and trials ask for on the command line.

#include <memory>
#include <string>
#include <vector>

#include "service/keyboard_manager.h"

// Where the service screen's key events go.
enum class KeyOutput {
  typed,    // the platform's injector types them into the focused window
  printed,  // one line per key event on standard output, for tests and
            // trials without a desktop to type into
};

// What the host's arguments ask for: "--keys=print" prints, anything else
// (no argument at all in the shipped program) types. Only the command line
// chooses, so that nothing in a PC's environment changes how it types.
KeyOutput keyOutputFromArguments(const std::vector<std::string>& arguments);

// The keyboard the service screen types with: the platform's injector (or,
// when there is none, one that says once why nothing is typed), or the
// printing one.
std::shared_ptr<KeyboardManager> createScreenKeyboard(KeyOutput output);
