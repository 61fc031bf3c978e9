/*
 * Gives builders the frame's metrics, theme, locale and texts, along with the navigator. It owns
 * none of them, so it must not outlive the frame.
 */
#include "plovren_toolkit/ui/build_context.h"

#include <cassert>

#include "plovren_toolkit/ui/app_frame.h"
#include "plovren_toolkit/ui/page_host.h"

namespace plovren::ui {

BuildContext::BuildContext(AppFrame& frame, Navigator* navigator, PageHost* page)
    : frame_(frame), navigator_(navigator), page_(page) {}

const WindowMetrics& BuildContext::metrics() {
  // This read is what makes the page rebuild when the metrics change. A context without a page,
  // like the one for the frame's own builder, records nothing.
  if (page_) page_->depend_on_metrics();
  return frame_.context().metrics();
}

Navigator& BuildContext::navigator() const {
  assert(navigator_ && "this context has no navigator");
  return *navigator_;
}

const Theme& BuildContext::theme() const { return frame_.settings().theme; }

const Locale& BuildContext::locale() const { return frame_.settings().locale; }

const Texts* BuildContext::texts_of(std::type_index kind) const { return frame_.texts(kind); }

}  // namespace plovren::ui
