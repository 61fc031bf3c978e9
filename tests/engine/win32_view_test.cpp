/*
 * Drives a real child window and checks what its client is told about sizes, frames and the mouse.
 * The test thread creates the windows and sends them messages, while the client is attached
 * through the UI thread's loop, so results are awaited with wait_for before seen() is read. Frame
 * sizes are in physical pixels; metrics and pointer positions are in logical ones.
 */
#include "plovren/win32_view.h"

#include <gtest/gtest.h>

#include <memory>

#include "observed_client.h"
#include "plovren/ui_thread.h"

#include <windows.h>

namespace {

using plovren::PointerEvent;
using render_test::ObservedClient;

// The test thread plays the host's platform thread: it owns the top-level
// window and the view's child window, so messages sent to them run here.
class Win32ViewTest : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PLOVREN_VIEW_TEST_HOST";
    RegisterClassW(&wc);
    top_ = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                           wc.hInstance, nullptr);
    ASSERT_NE(top_, nullptr);
    view_ = std::make_unique<plovren::Win32View>(ui_.loop(), top_);
    ASSERT_NE(view_->hwnd(), nullptr);
    // Posted so that the client is attached on the loop's own thread.
    ui_.loop().post([this] { view_->set_client(&client_); });
  }
  void TearDown() override {
    // The loop stops first so that no task of it can still use the view, and the parent window
    // goes last because the view's window is its child.
    ui_.stop();
    view_.reset();
    if (top_) DestroyWindow(top_);
  }

  plovren::UiThread ui_;
  ObservedClient client_;
  HWND top_ = nullptr;
  std::unique_ptr<plovren::Win32View> view_;
};

TEST_F(Win32ViewTest, CoversTheParentFollowsItsSizeAndForwardsTheMouse) {
  ASSERT_TRUE(client_.wait_for([](auto& s) { return !s.frame_sizes.empty(); }));
  auto seen = client_.seen();
  ASSERT_FALSE(seen.metrics.empty());
  // The ratio depends on the display, so later expectations divide by it: at 2, x = 100 becomes
  // 50.
  float ratio = seen.metrics.back().pixel_ratio;
  EXPECT_GE(ratio, 1.0f);
  EXPECT_EQ(seen.frame_sizes.front(), (plovren::Size{400, 300}));
  EXPECT_NEAR(seen.metrics.back().size.width, 400 / ratio, 0.01);

  // The host sizes the view with its window (EngineWindow does on WM_SIZE).
  MoveWindow(view_->hwnd(), 0, 0, 500, 360, TRUE);
  // Looks at the latest frame only, as frames of the old size may still come in first.
  ASSERT_TRUE(client_.wait_for([](auto& s) {
    return !s.frame_sizes.empty() && s.frame_sizes.back() == plovren::Size{500, 360};
  }));

  SendMessageW(view_->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 60));
  SendMessageW(view_->hwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(120, 61));
  SendMessageW(view_->hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(120, 61));
  SendMessageW(view_->hwnd(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 6));
  ASSERT_TRUE(client_.wait_for([](auto& s) { return s.pointers.size() >= 4; }));
  seen = client_.seen();
  EXPECT_EQ(seen.pointers[0].kind, PointerEvent::Kind::down);
  EXPECT_NEAR(seen.pointers[0].position.x, 100 / ratio, 0.01);
  EXPECT_NEAR(seen.pointers[0].position.y, 60 / ratio, 0.01);
  EXPECT_EQ(seen.pointers[1].kind, PointerEvent::Kind::move);
  EXPECT_EQ(seen.pointers[2].kind, PointerEvent::Kind::up);
  EXPECT_EQ(seen.pointers[3].button, PointerEvent::Button::secondary);
}

}  // namespace
