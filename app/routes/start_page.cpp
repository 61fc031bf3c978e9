#include "routes/start_page.h"

#include "common_library/enums/common_enum.h"
#include "common_library/http/http_manager.h"
#include "common_library/utils/log_util.h"
#include "common_library/utils/sp_util.h"
#include "plovren/event_loop.h"
#include "plovren_toolkit/ui/box.h"
#include "plovren_toolkit/ui/build_context.h"
#include "plovren_toolkit/ui/navigator.h"
#include "plovren_toolkit/ui/stack.h"
#include "routes/home_page.h"

std::unique_ptr<plovren::ui::PageState> StartPage::create_state() const {
  return std::make_unique<StartPageState>(keys_);
}

void StartPageState::init_state() {
  BaseNoTitlePageState::init_state();
  init();  // nobody waits: a failure surfaces as an unhandled async error
}

plovren::Task<void> StartPageState::init() { co_await initLibrary(); }

plovren::Task<void> StartPageState::initLibrary() {
  MLog::init();
  co_await SpUtil::instance().init();
  initHttpManager();
}

void StartPageState::initHttpManager() {
  trace("environment : " + toString(Environment::production));
  HttpManager::instance().init();
}

void StartPageState::onBuildFinish() {
  BaseNoTitlePageState::onBuildFinish();
  // The timer belongs to the navigation, not to this page: it fires even if
  // the page went away meanwhile, as long as there is a navigator to push on.
  std::weak_ptr<plovren::ui::Navigator> navigator = context().navigator().weak_from_this();
  plovren::EventLoop::current().call_later(kServiceScreenDelay, [navigator, keys = keys_] {
    if (auto nav = navigator.lock()) nav->push(std::make_shared<HomePage>(keys));
  });
}

plovren::ui::ElementPtr StartPageState::buildBody() {
  return std::make_shared<plovren::ui::Box>(
      plovren::ui::BoxDecoration{plovren::Color(0xFFFFFFFF)},
      std::make_shared<plovren::ui::Stack>(std::vector<plovren::ui::ElementPtr>{}), plovren::ui::kUnbounded);
}
