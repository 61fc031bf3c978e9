#pragma once
// The iOS-style texts (text-selection menu, date picker words); the default
// set is English.

#include <string>

#include "plovren_toolkit/ui/texts.h"

namespace plovren::ui {

class CupertinoTexts : public Texts {
 public:
  virtual std::string copy_button_label() const = 0;
  virtual std::string cut_button_label() const = 0;
  virtual std::string paste_button_label() const = 0;
  virtual std::string select_all_button_label() const = 0;
  virtual std::string alert_dialog_label() const = 0;
  virtual std::string today_label() const = 0;
};

// English texts: what the toolkit shows when no other delegate answers.
class DefaultCupertinoTexts : public CupertinoTexts {
 public:
  std::string copy_button_label() const override { return "Copy"; }
  std::string cut_button_label() const override { return "Cut"; }
  std::string paste_button_label() const override { return "Paste"; }
  std::string select_all_button_label() const override { return "Select All"; }
  std::string alert_dialog_label() const override { return "Alert"; }
  std::string today_label() const override { return "Today"; }
};

}  // namespace plovren::ui
