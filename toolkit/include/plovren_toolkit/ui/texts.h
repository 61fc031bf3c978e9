#pragma once
// Base of every set of localised texts; each kind of texts (standard,
// iOS-style, basic) is its own subclass.

namespace plovren::ui {

class Texts {
 public:
  virtual ~Texts() = default;
};

}  // namespace plovren::ui
