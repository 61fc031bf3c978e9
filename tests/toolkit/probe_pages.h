/*
 * Provides test pages whose states write their lifecycle hooks as "label:hook" lines into a shared
 * log. Each page copies its ProbeOptions into the state it creates, and each copy shares ownership
 * of the log, so a test can still read the dispose entry after the page is gone. The built page is
 * a plain scaffold, with a tap area as its body only when a tap handler was given.
 */
#pragma once
// Small pages that write their hooks into a shared log, for the toolkit tests.

#include <memory>
#include <string>
#include <vector>

#include "plovren_toolkit/ui/build_context.h"
#include "plovren_toolkit/ui/page.h"
#include "plovren_toolkit/ui/page_state.h"
#include "plovren_toolkit/ui/scaffold.h"
#include "plovren_toolkit/ui/tap_area.h"

namespace plovren::ui::testing {

struct HookLog {
  std::vector<std::string> entries;
  // Matches whole entries, so the label must be included, as in "second:init".
  int count(const std::string& entry) const {
    int n = 0;
    for (const auto& e : entries) n += e == entry;
    return n;
  }
};

struct ProbeOptions {
  ProbeOptions(std::shared_ptr<HookLog> log_, std::string label_, bool reads_metrics_ = false,
               std::function<void()> on_tap_ = {})
      : log(std::move(log_)), label(std::move(label_)), reads_metrics(reads_metrics_), on_tap(std::move(on_tap_)) {}
  std::shared_ptr<HookLog> log;
  std::string label;
  bool reads_metrics = false;
  std::function<void()> on_tap;  // the whole page is one tap area when set
};

class ProbeState : public PageState {
 public:
  explicit ProbeState(ProbeOptions options) : options_(std::move(options)) {}
  void init_state() override { note("init"); }
  void did_change_dependencies() override {
    note("deps");
    // The result is dropped; the call is there only to read the metrics from this hook.
    if (options_.reads_metrics) context().metrics();
  }
  ElementPtr build(BuildContext&) override {
    note("build");
    ElementPtr body;
    // Without a handler body stays null, and the scaffold is given no content.
    if (options_.on_tap) body = std::make_shared<TapArea>(options_.on_tap, 0.f, nullptr);
    return std::make_shared<Scaffold>(Color(0xFFFFFFFF), body);
  }
  void deactivate() override { note("deactivate"); }
  void dispose() override { note("dispose"); }

 private:
  // Uses the log without a null check, so each ProbeOptions needs one.
  void note(const std::string& hook) { options_.log->entries.push_back(options_.label + ":" + hook); }
  ProbeOptions options_;
};

class ProbePage : public Page {
 public:
  explicit ProbePage(ProbeOptions options) : options_(std::move(options)) {}
  std::unique_ptr<PageState> create_state() const override { return std::make_unique<ProbeState>(options_); }

 private:
  ProbeOptions options_;
};

// Distinct types, so that their routes have distinct names.
class FirstPage : public ProbePage {
  using ProbePage::ProbePage;
};
// A derived class and not an alias: an alias would be the same type, and its route would get the
// same name.
class SecondPage : public ProbePage {
  using ProbePage::ProbePage;
};
class ThirdPage : public ProbePage {
  using ProbePage::ProbePage;
};

}  // namespace plovren::ui::testing
