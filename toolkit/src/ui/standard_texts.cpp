/*
 * Picks the built-in labels for a locale: traditional or simplified Chinese, English, or null for
 * another language, which the caller has to handle.
 */
#include "plovren_toolkit/ui/standard_texts.h"

namespace plovren::ui {

std::shared_ptr<const StandardTexts> StandardTexts::for_locale(const Locale& locale) {
  if (locale.language == "zh") {
    bool traditional =
        locale.country == "TW" || locale.country == "HK" || locale.country == "MO" || locale.country == "Hant";
    // Labels are filled by position, so the sets must keep the same order of texts.
    if (traditional)
      return std::make_shared<const StandardTexts>(
          Labels{"複製", "剪下", "貼上", "全選", "確定", "取消", "關閉", "返回", "搜尋"});
    return std::make_shared<const StandardTexts>(
        Labels{"复制", "剪切", "粘贴", "全选", "确定", "取消", "关闭", "返回", "搜索"});
  }
  if (locale.language == "en")
    return std::make_shared<const StandardTexts>(
        Labels{"Copy", "Cut", "Paste", "Select all", "OK", "Cancel", "Close", "Back", "Search"});
  return nullptr;
}

}  // namespace plovren::ui
