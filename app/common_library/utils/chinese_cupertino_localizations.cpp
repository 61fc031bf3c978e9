/*
 * Supplies iOS-style Chinese texts by wrapping the toolkit's standard texts.
 * ChineseDelegate::load() calls the static load(), which builds a set and awaits its init(). Only
 * init() fills translations, which most label getters dereference, so a set must not be used
 * before init() has completed.
 */
#include "common_library/utils/chinese_cupertino_localizations.h"

#include <cstdio>
#include <stdexcept>

#include "plovren_toolkit/ui/standard_texts_delegate.h"

using namespace plovren::ui;

ChineseCupertinoLocalizations::ChineseCupertinoLocalizations(std::shared_ptr<const LocalizationsDelegate> delegate,
                                                             Locale locale_)
    : materialDelegate(std::move(delegate)), locale(std::move(locale_)) {}

// The requested locale is ignored: a request for zh-Hans also gets the plain "zh" set.
plovren::Task<std::shared_ptr<const ChineseCupertinoLocalizations>> ChineseCupertinoLocalizations::load(const Locale&) {
  Locale chinese;
  chinese.language = "zh";
  auto localizations =
      std::make_shared<ChineseCupertinoLocalizations>(std::make_shared<StandardTextsDelegate>(), chinese);
  co_await localizations->init();
  std::shared_ptr<const ChineseCupertinoLocalizations> result = localizations;
  co_return result;
}

plovren::Task<void> ChineseCupertinoLocalizations::init() {
  Locale chinese;
  chinese.language = "zh";
  std::shared_ptr<const Texts> loaded = co_await materialDelegate->load(chinese);
  // The cast gives null for any other kind of texts, which the check below turns into an exception
  // here instead of a null dereference in a getter.
  translations = std::dynamic_pointer_cast<const StandardTexts>(loaded);
  if (!translations) throw std::runtime_error("the standard-text delegate gave no standard texts");
  const std::string& paste = translations->paste_button_label();
  std::fwrite(paste.data(), 1, paste.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

std::type_index ChineseDelegate::kind() const { return typeid(CupertinoTexts); }

plovren::Task<std::shared_ptr<const Texts>> ChineseDelegate::load(const Locale& locale) const {
  std::shared_ptr<const ChineseCupertinoLocalizations> localizations =
      co_await ChineseCupertinoLocalizations::load(locale);
  // Converted first, as the task's result is a pointer to the base Texts.
  std::shared_ptr<const Texts> texts = localizations;
  co_return texts;
}
