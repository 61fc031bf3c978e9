#pragma once
// The base of every page: the page object BaseWidget and its state
// BaseWidgetState with the common lifecycle hooks, the first-frame hook
// onBuildFinish, the redraw request onRefreshState and the subscription to
// ClosePageEvent. Subclasses that override a hook call the base version
// (creation hook and onBuildFinish first; a disposal hook may do its own
// work first and then call the base).

#include <optional>
#include <string_view>

#include "plovren_toolkit/ui/app_event_observer.h"
#include "plovren_toolkit/ui/page.h"
#include "plovren_toolkit/ui/page_state.h"
#include "plovren_toolkit/ui/subscription.h"

class BaseWidget : public plovren::ui::Page {};

class BaseWidgetState : public plovren::ui::PageState, public plovren::ui::AppEventObserver {
 public:
  // False until the end of the first frame drawn after creation, then true.
  bool isBuildFinish = false;
  // Set by the creation hook, cancelled by the disposal hook; reading it
  // before it is set throws std::bad_optional_access.
  std::optional<plovren::ui::Subscription> closePageEventSubscription;

  // Creation hook: observer, first-frame callback, close-page subscription.
  void init_state() override;
  // Makes the page depend on the window's metrics, so a resize rebuilds it.
  void did_change_dependencies() override;
  void deactivate() override;
  // Disposal hook: unregisters the observer and cancels the subscription.
  void dispose() override;

  // Runs once, at the end of the first frame after creation.
  virtual void onBuildFinish();
  // Rebuilds the page in the next frame; the page must be attached.
  void onRefreshState();

 protected:
  // A debug trace: this page's short identity followed by text (development
  // builds only).
  void trace(std::string_view text) const;
};
