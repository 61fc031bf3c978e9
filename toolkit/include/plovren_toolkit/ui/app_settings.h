#pragma once
// Everything the application frame is made from.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plovren_toolkit/ui/build_context.h"
#include "plovren_toolkit/ui/element.h"
#include "plovren_toolkit/ui/locale.h"
#include "plovren_toolkit/ui/localizations_delegate.h"
#include "plovren_toolkit/ui/navigator_observer.h"
#include "plovren_toolkit/ui/page.h"
#include "plovren_toolkit/ui/theme.h"

namespace plovren::ui {

// Wraps every screen (the navigator's element) in more elements, e.g. the
// toast host above all pages.
using FrameBuilder = std::function<ElementPtr(BuildContext& context, ElementPtr child)>;
using PageFactory = std::function<std::shared_ptr<const Page>()>;

struct AppSettings {
  std::string title;
  Theme theme;
  ThemeMode theme_mode = ThemeMode::system;
  Locale locale;
  // For each kind of texts the first delegate that supports the locale wins.
  std::vector<std::shared_ptr<const LocalizationsDelegate>> localizations_delegates;
  std::vector<Locale> supported_locales;
  // The first page, shown as the route "/"; made again whenever the frame
  // is built from scratch.
  PageFactory home;
  FrameBuilder builder;  // optional
  std::vector<NavigatorObserver*> navigator_observers;
  // The screen-size adaptation's design size (see ScreenAdapter).
  Size design_size{729, 540};
  // Painted where no page covers the window.
  Color background{0xFF000000};
};

}  // namespace plovren::ui
