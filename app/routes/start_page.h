#pragma once
// StartPage: the first page. A blank white page that sets up the common
// library (logging, preferences, HTTP client) and opens the service screen
// on top of itself two seconds after its first frame. It stays beneath the
// service screen for the rest of the run.

#include <memory>

#include "common_library/routes/base/base_no_title_page.h"
#include "plovren/task.h"
#include "routes/home_page.h"

class StartPage : public BaseNoTitlePage {
 public:
  // `keys`: where the service screen's key events go.
  explicit StartPage(KeyOutput keys = KeyOutput::typed) : keys_(keys) {}
  std::unique_ptr<plovren::ui::PageState> create_state() const override;

 private:
  KeyOutput keys_;
};

class StartPageState : public BaseNoTitlePageState {
 public:
  explicit StartPageState(KeyOutput keys) : keys_(keys) {}
  // How long after the first frame the service screen opens.
  static constexpr std::chrono::seconds kServiceScreenDelay{2};

  void init_state() override;
  void onBuildFinish() override;
  plovren::ui::ElementPtr buildBody() override;

  plovren::Task<void> init();
  plovren::Task<void> initLibrary();
  void initHttpManager();

 private:
  KeyOutput keys_;
};
