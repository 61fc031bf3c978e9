/*
 * Builds the service screen from the relay's state and passes the user's clicks back to it.
 * init_state creates the relay with two callbacks, one showing its notices as toasts and one
 * asking the page to refresh; onBuildFinish sets it going and dispose ends it. buildContent reads
 * the relay anew on each build and does not check relay_ for null, so it may run only between
 * init_state and dispose.
 */
#include "routes/home_page.h"

#include <string>
#include <vector>

#include "common_library/common/common_component.h"
#include "common_library/common/toast_man.h"
#include "common_library/widgets/common_click_widget.h"
#include "plovren_toolkit/ui/asset_image.h"
#include "plovren_toolkit/ui/center.h"
#include "plovren_toolkit/ui/column.h"
#include "plovren_toolkit/ui/ui_binding.h"

using plovren::Color;
using plovren::ui::ElementPtr;

namespace {
constexpr Color kBrandBlue{0xFF3C82FE};
constexpr Color kBlack{0xFF000000};
constexpr Color kGrey{0xFF999999};
constexpr Color kWhite{0xFFFFFFFF};
}  // namespace

std::unique_ptr<plovren::ui::PageState> HomePage::create_state() const {
  return std::make_unique<HomePageState>(keys_);
}

void HomePageState::init_state() {
  BaseNoTitlePageState::init_state();
  // The refresh callback holds a bare `this`: the state owns the relay and destroys it in dispose,
  // before it goes itself.
  relay_ = std::make_unique<RelayService>(
      plovren::ui::UiBinding::instance().messenger(), createScreenKeyboard(keys_),
      [](const std::string& text) { ToastMan::show(text); }, [this] { onRefreshState(); });
}

void HomePageState::onBuildFinish() {
  BaseNoTitlePageState::onBuildFinish();
  relay_->init();  // runs on by itself; failures end as notices or console lines
}

void HomePageState::dispose() {
  // The relay's own state goes first: no refresh of a page being removed.
  relay_->stopServer(false);
  // Runs the relay's destructor, which may block here while it types barcodes already accepted.
  relay_.reset();
  BaseNoTitlePageState::dispose();
}

ElementPtr HomePageState::buildContent() {
  // One reading serves the whole build, so heading, button and port agree.
  const RelayService::State relay = relay_->state();
  const bool running = relay.running;
  // An absent address and an empty one both show the fallback text.
  const std::string address = relay.ipAddress && !relay.ipAddress->empty() ? *relay.ipAddress : "获取失败";

  ElementPtr start_button;
  ElementPtr stop_button;
  // One button is made per build; the other pointer stays null.
  if (!running) {
    start_button =
        CustomClickWidget{
            .onClick = [this] { relay_->startServer(); },
            .child = std::make_shared<plovren::ui::Center>(CommonText::of("启动服务", 24, kWhite)),
            .color = kBrandBlue,
        }
            .build();
  } else {
    stop_button =
        CustomClickWidget{
            .onClick = [this] { relay_->stopServer(true); },
            .child = std::make_shared<plovren::ui::Center>(CommonText::of("停止服务", 24, kBrandBlue)),
            .color = kWhite,
            .borderColor = kBrandBlue,
            .borderWidth = 1,
        }
            .build();
  }

  // Serves as both width and height, which keeps the logo square.
  const double logo = SizeAdapter::width(136);
  std::vector<ElementPtr> children{
      std::make_shared<plovren::ui::AssetImage>("images/icon_tip_logo.png", logo, logo),
      CommonSpace::ofHeight(28),
      CommonText::of(running ? "服务正在运行..." : "服务已停止运行", 36, kBlack, 600),
      CommonSpace::ofHeight(10),
      CommonText::of("本机IP：" + address, 22, kGrey),
      CommonSpace::ofHeight(10),
      CommonText::of("端口：" + std::to_string(relay.port), 22, kGrey),
      CommonSpace::ofHeight(30),
      start_button,  // absent while running: takes no room
      stop_button,   // absent while stopped
  };
  return std::make_shared<plovren::ui::Column>(std::move(children), plovren::ui::MainAxisAlignment::center);
}
