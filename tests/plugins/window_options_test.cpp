/*
 * Checks the two steps that turn JSON window options into window changes, without a real window.
 * parse_window_options validates the JSON, and apply_window_options then issues calls on a
 * WindowController. A recording controller writes those calls down as text, so one list comparison
 * covers which calls were made, their order and their values. The rejection test stops at the
 * parser, which must throw before there is anything to apply.
 */
#include "window_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window_controller.h"

namespace wm = plovren_plugins::window_manager;

namespace {

// Size, minimum and maximum are all equal, which also shows that the minimum may equal the maximum
// without being refused.
nlohmann::json product_options() {
  return nlohmann::json::parse(R"({
    "size": {"width": 729, "height": 540}, "center": true,
    "minimumSize": {"width": 729, "height": 540}, "maximumSize": {"width": 729, "height": 540},
    "skipTaskbar": false, "title": "岚石AI助手", "titleBarStyle": "normal"})");
}

// Records the calls the options lead to, in order.
class RecordingController : public wm::WindowController {
 public:
  std::vector<std::string> calls;
  void check_window() override { calls.push_back("check"); }
  void restore() override { calls.push_back("restore"); }
  void set_size(wm::LogicalSize s) override { calls.push_back("size " + text(s)); }
  void center() override { calls.push_back("center"); }
  void set_minimum_size(wm::LogicalSize s) override { calls.push_back("min " + text(s)); }
  void set_maximum_size(wm::LogicalSize s) override { calls.push_back("max " + text(s)); }
  // Both values leave an entry, so an explicit false can be told apart from an option that was not
  // given.
  void set_skip_taskbar(bool skip) override { calls.push_back(skip ? "skip taskbar" : "keep taskbar"); }
  void set_title(const std::string& title) override { calls.push_back("title " + title); }
  void set_title_bar_style(wm::TitleBarStyle style) override {
    calls.push_back(style == wm::TitleBarStyle::normal ? "normal title bar" : "hidden title bar");
  }
  // show, focus and the queries below are needed to implement the interface but record nothing;
  // the expected lists cover the check, the restore and the setters.
  void show() override {}
  void focus() override {}
  wm::LogicalBounds bounds() override { return {}; }
  bool is_resizable() override { return true; }
  bool is_visible() override { return true; }
  bool is_focused() override { return true; }

 private:
  static std::string text(wm::LogicalSize s) {
    // The cast drops the fraction, so 729.0 is recorded as "729" and not as "729.000000".
    return std::to_string(static_cast<int>(s.width)) + "x" + std::to_string(static_cast<int>(s.height));
  }
};

}  // namespace

TEST(WindowOptions, AppliesEverythingInTheFixedOrderAfterLeavingFullScreenOrMaximised) {
  RecordingController window;
  wm::apply_window_options(window, wm::parse_window_options(product_options()));
  // The order matters: the window leaves its maximised state before it is sized, and it is sized
  // before centring because the centred position depends on the size.
  EXPECT_EQ(window.calls,
            (std::vector<std::string>{"check", "restore", "size 729x540", "center", "min 729x540", "max 729x540",
                                      "keep taskbar", "title 岚石AI助手", "normal title bar"}));
}

TEST(WindowOptions, AbsentOptionsLeaveTheirPropertyAlone) {
  RecordingController window;
  // Three ways to ask for nothing: center given as false, a key the parser does not know, and a
  // size of null. None of them leaves an entry or causes an error.
  auto json = nlohmann::json::parse(R"({"title": "t", "center": false, "alwaysOnTop": true, "size": null})");
  wm::apply_window_options(window, wm::parse_window_options(json));
  EXPECT_EQ(window.calls, (std::vector<std::string>{"check", "restore", "title t"}));

  RecordingController untouched;
  // A null document counts as no options at all, yet the window is still checked and restored.
  wm::apply_window_options(untouched, wm::parse_window_options(nullptr));
  EXPECT_EQ(untouched.calls, (std::vector<std::string>{"check", "restore"}));
}

TEST(WindowOptions, RejectsMalformedOptionsBeforeApplyingAny) {
  // Each entry breaks one rule. Types are not converted, so 0 does not pass for false. In the last
  // entry both sizes are valid alone, and only comparing them, 800 against 729, reveals the
  // conflict.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"not an object", R"([1, 2])"},
      {"size without height", R"({"size": {"width": 729}})"},
      {"size as text", R"({"size": {"width": "729", "height": 540}})"},
      {"zero width", R"({"size": {"width": 0, "height": 540}})"},
      {"negative height", R"({"minimumSize": {"width": 10, "height": -1}})"},
      {"absurd size", R"({"maximumSize": {"width": 1e9, "height": 540}})"},
      {"center as text", R"({"center": "yes"})"},
      {"skipTaskbar as number", R"({"skipTaskbar": 0})"},
      {"title as number", R"({"title": 5})"},
      {"unknown title bar", R"({"titleBarStyle": "fancy"})"},
      {"minimum above maximum",
       R"({"minimumSize": {"width": 800, "height": 540}, "maximumSize": {"width": 729, "height": 540}})"},
  };
  for (const auto& [name, text] : cases) {
    // Text that is not valid JSON would throw the library's own parse error, which is not an
    // invalid_argument, so a typo in a case cannot pass as a rejection.
    EXPECT_THROW(wm::parse_window_options(nlohmann::json::parse(text)), std::invalid_argument) << name;
  }
}
