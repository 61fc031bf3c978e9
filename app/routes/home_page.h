#pragma once
// HomePage: the service screen. It shows whether the relay runs, the PC's
// address and the port, and one button that starts or stops the relay. Its
// state carries the relay (RelayService) for the page's whole life: the relay
// starts by itself after the first frame and stops when the page goes. The
// page uses only the relay's state(), its refresh callback, init, start and
// stop.

#include <memory>

#include "common_library/routes/base/base_no_title_page.h"
#include "relay/relay_service.h"
#include "service/keyboard_choice.h"

class HomePage : public BaseNoTitlePage {
 public:
  explicit HomePage(KeyOutput keys = KeyOutput::typed) : keys_(keys) {}
  std::unique_ptr<plovren::ui::PageState> create_state() const override;

 private:
  KeyOutput keys_;
};

class HomePageState : public BaseNoTitlePageState {
 public:
  explicit HomePageState(KeyOutput keys) : keys_(keys) {}
  void init_state() override;
  void onBuildFinish() override;
  void dispose() override;
  plovren::ui::ElementPtr buildContent() override;

 private:
  KeyOutput keys_;
  std::unique_ptr<RelayService> relay_;
};
