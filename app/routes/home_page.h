#pragma once
// HomePage: the service screen. It shows whether the relay runs, the PC's
// address and the port, and one button that starts or stops the relay. Its
// state carries the relay (RelayService) for the page's whole life: the relay
// starts by itself after the first frame and stops when the page goes.

#include <memory>

#include "common_library/routes/base/base_no_title_page.h"
#include "routes/relay_service.h"

class HomePage : public BaseNoTitlePage {
 public:
  std::unique_ptr<plovren::ui::PageState> create_state() const override;
};

class HomePageState : public BaseNoTitlePageState {
 public:
  void init_state() override;
  void onBuildFinish() override;
  void dispose() override;
  plovren::ui::ElementPtr buildContent() override;

  // The relay; set by the creation hook, gone after disposal.
  RelayService* relay() const { return relay_.get(); }

 private:
  std::unique_ptr<RelayService> relay_;
};

// The keyboard the service screen types with: the platform's injector, or
// what KORVEL_KEYS names ("print": one line per key event on standard
// output, for tests and trials without a desktop to type into).
std::shared_ptr<KeyboardManager> createScreenKeyboard();
