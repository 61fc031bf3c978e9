#pragma once
// The toolkit's translated basic texts; every supported language here is
// written left to right.

#include "plovren_toolkit/ui/localizations_delegate.h"

namespace plovren::ui {

class BasicTextsDelegate : public LocalizationsDelegate {
 public:
  std::type_index kind() const override;
  bool is_supported(const Locale& locale) const override;
  Task<std::shared_ptr<const Texts>> load(const Locale& locale) const override;
  bool should_reload(const LocalizationsDelegate&) const override { return false; }
};

}  // namespace plovren::ui
