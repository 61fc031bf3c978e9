/*
 * Drives one page's state through its life: mount creates it and makes the first build due,
 * build_if_needed turns a dirty state into an element, and unmount ends it for good. Requests for
 * a rebuild only set a flag and schedule a frame, so several of them before the next build cost a
 * single build.
 */
#include "plovren_toolkit/ui/page_host.h"

#include <cassert>

#include "plovren_toolkit/ui/app_frame.h"
#include "plovren_toolkit/ui/sized_box.h"

namespace plovren::ui {

PageHost::PageHost(std::shared_ptr<const Page> page, AppFrame& frame, Navigator& navigator)
    : page_(std::move(page)), context_(frame, &navigator, this) {
  assert(page_ && "a route needs a page");
}

PageHost::~PageHost() {
  if (mounted_) unmount();
}

void PageHost::mount() {
  assert(!mounted_ && !disposed_ && "a page is mounted once");
  state_ = page_->create_state();
  state_->host_ = this;
  mounted_ = true;
  state_->init_state();
  // init_state may already have asked for a rebuild; the first build follows anyway.
  if (mounted_) state_->did_change_dependencies();
  dirty_ = true;
}

void PageHost::build_if_needed() {
  if (!mounted_ || !dirty_) return;
  if (dependencies_changed_) {
    dependencies_changed_ = false;
    state_->did_change_dependencies();
    // The hook may have unmounted the page, and a disposed state must not be built.
    if (!mounted_) return;
  }
  // Cleared before the build, so a rebuild requested while building stays pending for the next
  // call.
  dirty_ = false;
  ElementPtr built = state_->build(context_);
  element_ = built ? std::move(built) : std::make_shared<SizedBox>(0.f, 0.f);
  ++build_count_;
}

void PageHost::mark_needs_build() {
  if (!mounted_) return;
  dirty_ = true;
  context_.frame().context().schedule_frame();
}

void PageHost::metrics_changed() {
  if (!mounted_ || !depends_on_metrics_) return;
  dependencies_changed_ = true;
  mark_needs_build();
}

void PageHost::unmount() {
  if (!mounted_) return;
  state_->deactivate();
  // deactivate still sees a mounted state but dispose does not, so set_state called from dispose
  // throws.
  mounted_ = false;
  disposed_ = true;
  state_->dispose();
  element_.reset();
}

}  // namespace plovren::ui
