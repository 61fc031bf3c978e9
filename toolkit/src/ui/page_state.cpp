/*
 * Connects a page's state to its host, which PageHost::mount sets before init_state. set_state and
 * context throw unless the host is mounted, while page needs only a host and so still works after
 * unmounting.
 */
#include "plovren_toolkit/ui/page_state.h"

#include <stdexcept>
#include <typeinfo>

#include "plovren_toolkit/ui/page_host.h"
#include "plovren_toolkit/ui/type_label.h"

namespace plovren::ui {

void PageState::set_state(const std::function<void()>& fn) {
  if (!mounted())
    throw std::logic_error("set_state() called on " + short_identity() + ", which is not attached to the UI tree");
  // If fn throws, no rebuild is requested; an empty fn just requests one.
  if (fn) fn();
  host_->mark_needs_build();
}

bool PageState::mounted() const { return host_ && host_->mounted(); }

BuildContext& PageState::context() const {
  if (!mounted()) throw std::logic_error("context of " + short_identity() + " used while it is not attached");
  return host_->context();
}

const Page& PageState::page() const {
  if (!host_) throw std::logic_error("page() of a state object that was never mounted");
  return host_->page();
}

// The returned callback holds lifetime_ weakly, so it does not prolong it, and it silently does
// nothing once that has expired or the page is unmounted.
std::function<void()> PageState::while_mounted(std::function<void()> fn) const {
  return [alive = std::weak_ptr<const PageState*>(lifetime_), fn = std::move(fn)] {
    auto state = alive.lock();
    if (state && (*state)->mounted()) fn();
  };
}

std::string PageState::short_identity() const { return ui::short_identity(this, typeid(*this)); }

}  // namespace plovren::ui
