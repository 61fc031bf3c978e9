/*
 * Assembles the root frame: createFrame() turns the record built by settings() into an AppFrame,
 * and settings() gathers theme, locale, text delegates, first page and toast host in one place.
 * Each call builds a new record, but every record points at the same route observer.
 */
#include "app.h"

#include "common_library/common/toast_man.h"
#include "common_library/utils/chinese_cupertino_localizations.h"
#include "common_library/utils/material_color_util.h"
#include "plovren_toolkit/ui/basic_texts_delegate.h"
#include "plovren_toolkit/ui/cupertino_texts_delegate.h"
#include "plovren_toolkit/ui/standard_texts_delegate.h"
#include "routes/start_page.h"

RouteObserver& App::routeObserver() {
  static auto* observer = new RouteObserver();  // kept for the whole run
  return *observer;
}

plovren::ui::AppSettings App::settings(KeyOutput keys) {
  using namespace plovren::ui;
  AppSettings s;
  s.title = "岚石AI助手";
  s.theme = Theme::from_swatch(MaterialColorUtil::createMaterialColor(plovren::Color(0xFF3C82FE)));
  s.theme_mode = ThemeMode::system;
  s.locale = {"zh", ""};
  s.localizations_delegates = {std::make_shared<ChineseDelegate>(), std::make_shared<DefaultCupertinoTextsDelegate>(),
                               std::make_shared<StandardTextsDelegate>(), std::make_shared<BasicTextsDelegate>()};
  s.supported_locales = {{"en", "US"}, {"zh", "Hans"}, {"zh", ""}};
  // The factory holds its own copy of keys, because it is called after settings() has returned.
  s.home = [keys] { return std::make_shared<StartPage>(keys); };
  s.builder = ToastMan::init();
  // The raw pointer stays valid because the observer is never deleted.
  s.navigator_observers = {&routeObserver()};
  s.design_size = {729, 540};
  return s;
}

std::unique_ptr<plovren::ui::AppFrame> App::createFrame(KeyOutput keys) {
  return std::make_unique<plovren::ui::AppFrame>(settings(keys));
}
