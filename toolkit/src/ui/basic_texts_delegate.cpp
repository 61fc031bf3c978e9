/*
 * Supplies BasicTexts for the language codes zh and en. load() ignores the locale, so both get
 * left-to-right texts, and kind() is the key they are looked up by.
 */
#include "plovren_toolkit/ui/basic_texts_delegate.h"

#include "plovren_toolkit/ui/basic_texts.h"

namespace plovren::ui {

std::type_index BasicTextsDelegate::kind() const { return typeid(BasicTexts); }

bool BasicTextsDelegate::is_supported(const Locale& locale) const {
  return locale.language == "zh" || locale.language == "en";
}

Task<std::shared_ptr<const Texts>> BasicTextsDelegate::load(const Locale&) const {
  std::shared_ptr<const Texts> texts = std::make_shared<const BasicTexts>(TextDirection::ltr);
  co_return texts;
}

}  // namespace plovren::ui
