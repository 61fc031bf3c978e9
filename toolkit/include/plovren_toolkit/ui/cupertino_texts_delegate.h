/*
 * Supplies one kind of localised texts through the delegate interface, turning down locales in
 * other languages before a load.
 */
#pragma once
// The toolkit's default iOS-style texts: English only.

#include "plovren_toolkit/ui/localizations_delegate.h"

namespace plovren::ui {

class DefaultCupertinoTextsDelegate : public LocalizationsDelegate {
 public:
  std::type_index kind() const override;
  // The country is ignored, so en_US passes just as en does; the case-sensitive comparison rejects
  // "EN".
  bool is_supported(const Locale& locale) const override { return locale.language == "en"; }
  Task<std::shared_ptr<const Texts>> load(const Locale& locale) const override;
  bool should_reload(const LocalizationsDelegate&) const override { return false; }
};

}  // namespace plovren::ui
