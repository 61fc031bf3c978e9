#pragma once
// The state object of a mounted page and its lifecycle hooks, called in this
// order: init_state (once, when attached to the UI tree),
// did_change_dependencies (right after init_state, then whenever something
// the page read through its context changes, e.g. the window metrics), build
// (at the first frame and after every rebuild request), deactivate (when it
// leaves the UI tree) and dispose (once, at the end).

#include <functional>
#include <memory>
#include <string>

#include "plovren_toolkit/ui/element.h"

namespace plovren::ui {

class BuildContext;
class Page;
class PageHost;

class PageState {
 public:
  virtual ~PageState() = default;

  virtual void init_state() {}
  virtual void did_change_dependencies() {}
  virtual ElementPtr build(BuildContext& context) = 0;
  virtual void deactivate() {}
  virtual void dispose() {}

  // Runs fn (if any) and rebuilds the page in the next frame. Calling it on a
  // page that is not attached throws std::logic_error.
  void set_state(const std::function<void()>& fn = {});

  // Attached to the UI tree (between init_state and dispose).
  bool mounted() const;
  // The page's place in the UI; throws std::logic_error when not attached.
  BuildContext& context() const;
  const Page& page() const;
  // Type label and identity hash, for traces ("HomePageState#1f2e3").
  std::string short_identity() const;

  // Wraps fn so that it runs only while this state object is attached; for
  // callbacks (end of frame, timers) that may come after it was disposed.
  std::function<void()> while_mounted(std::function<void()> fn) const;

 private:
  friend class PageHost;
  PageHost* host_ = nullptr;
  // Expires with the object; while_mounted() callbacks check it first.
  std::shared_ptr<const PageState*> lifetime_ = std::make_shared<const PageState*>(this);
};

}  // namespace plovren::ui
