#pragma once
// Chinese iOS-style texts, taken from the toolkit's Chinese standard texts.

#include <memory>

#include "plovren/task.h"
#include "plovren_toolkit/ui/cupertino_texts.h"
#include "plovren_toolkit/ui/localizations_delegate.h"
#include "plovren_toolkit/ui/standard_texts.h"

class ChineseCupertinoLocalizations : public plovren::ui::CupertinoTexts {
 public:
  ChineseCupertinoLocalizations(std::shared_ptr<const plovren::ui::LocalizationsDelegate> materialDelegate,
                                plovren::ui::Locale locale);

  // Makes a set for "zh", waits for its init() and completes with it.
  static plovren::Task<std::shared_ptr<const ChineseCupertinoLocalizations>> load(const plovren::ui::Locale& locale);
  // Loads the Chinese standard texts and writes their paste label as one
  // console line.
  plovren::Task<void> init();

  std::string copy_button_label() const override { return translations->copy_button_label(); }
  std::string cut_button_label() const override { return translations->cut_button_label(); }
  std::string paste_button_label() const override { return translations->paste_button_label(); }
  std::string select_all_button_label() const override { return translations->select_all_button_label(); }
  std::string alert_dialog_label() const override { return translations->ok_button_label(); }
  std::string today_label() const override { return "今天"; }

  std::shared_ptr<const plovren::ui::LocalizationsDelegate> materialDelegate;
  plovren::ui::Locale locale;
  // Unset until init() has loaded it.
  std::shared_ptr<const plovren::ui::StandardTexts> translations;
};

// First in the frame's delegate list: supplies the iOS-style texts for any
// Chinese locale.
class ChineseDelegate : public plovren::ui::LocalizationsDelegate {
 public:
  std::type_index kind() const override;
  bool is_supported(const plovren::ui::Locale& locale) const override { return locale.language == "zh"; }
  plovren::Task<std::shared_ptr<const plovren::ui::Texts>> load(const plovren::ui::Locale& locale) const override;
  bool should_reload(const plovren::ui::LocalizationsDelegate&) const override { return false; }
};
