#pragma once
// StartPage: the first page. A blank white page that sets up the common
// library (logging, preferences, HTTP client) and opens the service screen
// on top of itself two seconds after its first frame. It stays beneath the
// service screen for the rest of the run.

#include <memory>

#include "common_library/routes/base/base_no_title_page.h"
#include "plovren/task.h"

class StartPage : public BaseNoTitlePage {
 public:
  std::unique_ptr<plovren::ui::PageState> create_state() const override;
};

class StartPageState : public BaseNoTitlePageState {
 public:
  // How long after the first frame the service screen opens.
  static constexpr std::chrono::seconds kServiceScreenDelay{2};

  void init_state() override;
  void onBuildFinish() override;
  plovren::ui::ElementPtr buildBody() override;

  plovren::Task<void> init();
  plovren::Task<void> initLibrary();
  void initHttpManager();
};
