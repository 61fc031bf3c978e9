#pragma once
// The two ways a preference operation fails.

#include <stdexcept>
#include <string>

namespace plovren {

// The preference file could not be read, parsed or written. A failed load
// leaves no store behind, so the next Preferences::instance() tries again.
class PreferenceLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A stored value has another type than the read asked for. Values are never
// converted: a text "7" is not the integer 7.
class PreferenceTypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace plovren
