/*
 * Offers StandardTexts to the localisation code under that type as its kind. The languages in
 * is_supported must match those StandardTexts::for_locale knows, because load throws when it gets
 * no texts.
 */
#include "plovren_toolkit/ui/standard_texts_delegate.h"

#include <stdexcept>

#include "plovren_toolkit/ui/standard_texts.h"

namespace plovren::ui {

std::type_index StandardTextsDelegate::kind() const { return typeid(StandardTexts); }

bool StandardTextsDelegate::is_supported(const Locale& locale) const {
  return locale.language == "zh" || locale.language == "en";
}

Task<std::shared_ptr<const Texts>> StandardTextsDelegate::load(const Locale& locale) const {
  std::shared_ptr<const Texts> texts = StandardTexts::for_locale(locale);
  // Reached with null for a language such as fr, if is_supported was not heeded.
  if (!texts) throw std::runtime_error("no standard texts for locale " + locale.to_string());
  co_return texts;
}

}  // namespace plovren::ui
