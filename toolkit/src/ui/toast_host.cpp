/*
 * Holds at most one notice and takes its opacity through fade-in, full visibility and fade-out.
 * show registers the host as a ticker; each tick returns the time at which the next frame is
 * wanted, and the last one drops the notice and returns nullopt.
 */
#include "toast_host.h"

#include "plovren_toolkit/ui/toast.h"
#include "plovren_toolkit/ui/ui_binding.h"

namespace plovren::ui {

ToastHost& ToastHost::instance() {
  // Owned by a shared_ptr because weak_from_this in show would otherwise yield an expired pointer.
  static const std::shared_ptr<ToastHost> host = std::make_shared<ToastHost>();
  return *host;
}

void ToastHost::show(std::string text, const ToastSettings& settings) {
  // Replaces a visible notice at once; the new one starts from its fade-in.
  Notice notice;
  notice.text = std::move(text);
  notice.settings = settings;
  notice_ = std::move(notice);
  UiBinding::instance().add_ticker(weak_from_this());
}

void ToastHost::clear() {
  if (!notice_) return;
  notice_.reset();
  UiBinding::instance().remove_ticker(this);
  // Without another frame the removed notice would stay on the screen.
  UiBinding::instance().schedule_frame();
}

std::optional<FrameTime> ToastHost::tick(FrameTime now) {
  if (!notice_) return std::nullopt;
  // The timeline starts at the first tick, not at show, so a wait for the frame does not shorten
  // the fade-in.
  if (!notice_->start) notice_->start = now;
  FrameTime start = *notice_->start;
  FrameTime elapsed = now - start;
  constexpr FrameTime fade_out_at = Toast::kFadeIn + Toast::kVisible;
  if (elapsed >= fade_out_at + Toast::kFadeOut) {
    notice_.reset();
    return std::nullopt;
  }
  if (elapsed < Toast::kFadeIn) {
    notice_->opacity = float(elapsed.count()) / float(Toast::kFadeIn.count());
    return now;
  }
  if (elapsed < fade_out_at) {
    notice_->opacity = 1;
    // Nothing moves until the fade-out: one frame then, none in between.
    return start + fade_out_at;
  }
  notice_->opacity = 1 - float((elapsed - fade_out_at).count()) / float(Toast::kFadeOut.count());
  return now;
}

}  // namespace plovren::ui
