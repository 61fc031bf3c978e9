#pragma once
// The toolkit's standard texts (button labels and the like), translated.

#include <memory>
#include <string>

#include "plovren_toolkit/ui/locale.h"
#include "plovren_toolkit/ui/texts.h"

namespace plovren::ui {

class StandardTexts : public Texts {
 public:
  struct Labels {
    std::string copy, cut, paste, select_all, ok, cancel, close, back, search;
  };
  explicit StandardTexts(Labels labels) : labels_(std::move(labels)) {}

  const std::string& copy_button_label() const { return labels_.copy; }
  const std::string& cut_button_label() const { return labels_.cut; }
  const std::string& paste_button_label() const { return labels_.paste; }
  const std::string& select_all_button_label() const { return labels_.select_all; }
  const std::string& ok_button_label() const { return labels_.ok; }
  const std::string& cancel_button_label() const { return labels_.cancel; }
  const std::string& close_button_label() const { return labels_.close; }
  const std::string& back_button_tooltip() const { return labels_.back; }
  const std::string& search_label() const { return labels_.search; }

  // The translation for the locale: Chinese (simplified, or traditional for
  // TW/HK/MO/Hant) or English; null for other languages.
  static std::shared_ptr<const StandardTexts> for_locale(const Locale& locale);

 private:
  Labels labels_;
};

}  // namespace plovren::ui
