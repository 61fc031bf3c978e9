/*
 * Ties a page's state to the UI binding and the event bus: init_state() registers the observer,
 * the first-frame callback and the ClosePageEvent listener, and dispose() takes the observer and
 * the listener back. Both are registered with a plain pointer to this object, so an override of
 * dispose() must still call the base version.
 */
#include "common_library/routes/base/base_page.h"

#include <string>

#include "common_library/eventbus/event_bus.h"
#include "common_library/eventbus/event_bus_bean.h"
#include "plovren_toolkit/ui/build_context.h"
#include "plovren_toolkit/ui/debug_trace.h"
#include "plovren_toolkit/ui/navigator.h"
#include "plovren_toolkit/ui/ui_binding.h"

using plovren::ui::UiBinding;

void BaseWidgetState::trace(std::string_view text) const {
  if constexpr (plovren::ui::kDebugTraces) plovren::ui::debug_trace(short_identity() + std::string(text));
}

void BaseWidgetState::init_state() {
  trace(" : initState... =================>> onCreate");
  UiBinding::instance().add_observer(this);
  UiBinding::instance().add_post_frame_callback(while_mounted([this] {
    // Set before the hook runs, so overrides of onBuildFinish() already see true.
    isBuildFinish = true;
    trace(std::string(" : addPostFrameCallback... isBuildFinish : ") + (isBuildFinish ? "true" : "false"));
    onBuildFinish();
  }));
  closePageEventSubscription = EventManager::instance().on<ClosePageEvent>().listen([this](const ClosePageEvent&) {
    trace(" : 事件总线 ：关闭页面...");
    // Whatever is on top goes: every page that gets the event pops one route.
    context().navigator().pop();
  });
}

void BaseWidgetState::did_change_dependencies() {
  trace(" : didChangeDependencies... ");
  // Read only for the dependency it creates; the result is dropped.
  if (mounted()) context().metrics();
}

void BaseWidgetState::deactivate() { trace(" : deactivate... "); }

void BaseWidgetState::dispose() {
  UiBinding::instance().remove_observer(this);
  // Throws std::bad_optional_access if init_state() has not set the subscription.
  closePageEventSubscription.value().cancel();
  trace(" : dispose... =================>> onDestory");
}

void BaseWidgetState::onBuildFinish() { trace(" : onBuildFinish... =================>> onResume"); }

void BaseWidgetState::onRefreshState() { set_state(); }
