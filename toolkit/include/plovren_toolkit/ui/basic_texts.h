#pragma once
// The most basic localised facts, such as the direction of text.

#include "plovren_toolkit/ui/texts.h"

namespace plovren::ui {

enum class TextDirection { ltr, rtl };

class BasicTexts : public Texts {
 public:
  explicit BasicTexts(TextDirection direction) : direction_(direction) {}
  TextDirection text_direction() const { return direction_; }

 private:
  TextDirection direction_;
};

}  // namespace plovren::ui
