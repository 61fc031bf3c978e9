#pragma once
// Where a page lives while it is on the navigation stack: its page object,
// its state object, its latest element tree and whether it must be rebuilt.

#include <memory>

#include "plovren_toolkit/ui/build_context.h"
#include "plovren_toolkit/ui/element.h"
#include "plovren_toolkit/ui/page.h"
#include "plovren_toolkit/ui/page_state.h"

namespace plovren::ui {

class PageHost {
 public:
  PageHost(std::shared_ptr<const Page> page, AppFrame& frame, Navigator& navigator);
  ~PageHost();  // unmounts a page that is still attached
  PageHost(const PageHost&) = delete;
  PageHost& operator=(const PageHost&) = delete;

  const Page& page() const { return *page_; }
  PageState* state() const { return state_.get(); }
  bool mounted() const { return mounted_; }
  // Not yet mounted and not disposed.
  bool awaiting_mount() const { return !mounted_ && !disposed_; }
  bool dirty() const { return mounted_ && dirty_; }
  BuildContext& context() { return context_; }
  // The element tree of the latest build (null before the first).
  const ElementPtr& element() const { return element_; }
  std::size_t build_count() const { return build_count_; }

  // Makes the state object and runs init_state and did_change_dependencies.
  void mount();
  // Builds when mounted and marked (did_change_dependencies first when a
  // dependency changed).
  void build_if_needed();
  void mark_needs_build();
  // The window metrics changed: pages that read them are rebuilt.
  void metrics_changed();
  void depend_on_metrics() { depends_on_metrics_ = true; }
  // Runs deactivate and dispose; the state object stays until the host goes.
  void unmount();

 private:
  std::shared_ptr<const Page> page_;
  std::unique_ptr<PageState> state_;
  BuildContext context_;
  ElementPtr element_;
  bool mounted_ = false;
  bool disposed_ = false;
  bool dirty_ = true;
  bool dependencies_changed_ = false;
  bool depends_on_metrics_ = false;
  std::size_t build_count_ = 0;
};

}  // namespace plovren::ui
