#pragma once
// HomePage: the service screen. It shows whether the relay runs, the PC's
// address and the port, and one button that starts or stops the relay. Its
// state carries the relay (RelayService) for the page's whole life: the relay
// starts by itself after the first frame and stops when the page goes.

#include <memory>
#include <string>
#include <vector>

#include "common_library/routes/base/base_no_title_page.h"
#include "routes/relay_service.h"

// Where the service screen's key events go.
enum class KeyOutput {
  typed,    // the platform's injector types them into the focused window
  printed,  // one line per key event on standard output, for tests and
            // trials without a desktop to type into
};

// What the host's arguments ask for: "--keys=print" prints, anything else
// (no argument at all in the shipped program) types. Only the command line
// chooses, so that nothing in a PC's environment changes how it types.
KeyOutput keyOutputFromArguments(const std::vector<std::string>& arguments);

// The keyboard the service screen types with: the platform's injector (or,
// when there is none, one that says once why nothing is typed), or the
// printing one.
std::shared_ptr<KeyboardManager> createScreenKeyboard(KeyOutput output);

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

  // The relay; set by the creation hook, gone after disposal.
  RelayService* relay() const { return relay_.get(); }

 private:
  KeyOutput keys_;
  std::unique_ptr<RelayService> relay_;
};
