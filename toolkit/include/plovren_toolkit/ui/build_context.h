#pragma once
// A page's (or the frame's) place in the UI: the window metrics, the
// navigator that holds the page, the theme, the locale and loaded texts.

#include <typeindex>

#include "plovren/frame.h"
#include "plovren_toolkit/ui/locale.h"
#include "plovren_toolkit/ui/texts.h"
#include "plovren_toolkit/ui/theme.h"

namespace plovren::ui {

class AppFrame;
class Navigator;
class PageHost;

class BuildContext {
 public:
  BuildContext(AppFrame& frame, Navigator* navigator, PageHost* page);

  // The window's metrics. Reading them from a page makes the page depend on
  // them: it is rebuilt (after did_change_dependencies) whenever they change.
  const WindowMetrics& metrics();
  // The navigator holding this page; asserts there is one.
  Navigator& navigator() const;
  const Theme& theme() const;
  const Locale& locale() const;
  // The loaded texts of one kind for the frame's locale, or null (not loaded,
  // or no delegate supports the locale).
  template <class T>
  const T* texts() const {
    return dynamic_cast<const T*>(texts_of(typeid(T)));
  }
  AppFrame& frame() const { return frame_; }

 private:
  const Texts* texts_of(std::type_index kind) const;

  AppFrame& frame_;
  Navigator* navigator_;
  PageHost* page_;
};

}  // namespace plovren::ui
