#pragma once
// Loads the toolkit's translated standard texts (Chinese and English).

#include "plovren_toolkit/ui/localizations_delegate.h"

namespace plovren::ui {

class StandardTextsDelegate : public LocalizationsDelegate {
 public:
  std::type_index kind() const override;
  bool is_supported(const Locale& locale) const override;
  // Fails with std::runtime_error for a language without a translation.
  Task<std::shared_ptr<const Texts>> load(const Locale& locale) const override;
  bool should_reload(const LocalizationsDelegate&) const override { return false; }
};

}  // namespace plovren::ui
