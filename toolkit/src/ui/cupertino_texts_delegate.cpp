/*
 * Supplies DefaultCupertinoTexts whatever the locale, under the key of CupertinoTexts rather than
 * that of the concrete class.
 */
#include "plovren_toolkit/ui/cupertino_texts_delegate.h"

#include "plovren_toolkit/ui/cupertino_texts.h"

namespace plovren::ui {

std::type_index DefaultCupertinoTextsDelegate::kind() const { return typeid(CupertinoTexts); }

Task<std::shared_ptr<const Texts>> DefaultCupertinoTextsDelegate::load(const Locale&) const {
  std::shared_ptr<const Texts> texts = std::make_shared<const DefaultCupertinoTexts>();
  co_return texts;
}

}  // namespace plovren::ui
