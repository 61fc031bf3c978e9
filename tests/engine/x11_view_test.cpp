#include "plovren/x11_view.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "observed_client.h"
#include "plovren/ui_thread.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>

namespace {

using plovren::PointerEvent;
using render_test::ObservedClient;

// The host's side: a top-level window on a connection of its own, with the
// view as its child at a pixel ratio of 2.
class X11ViewTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_FAIL() << "needs an X display; run under scripts/xvfb-session";
    host_ = XOpenDisplay(nullptr);
    ASSERT_NE(host_, nullptr);
    XSetWindowAttributes a{};
    a.override_redirect = True;
    top_ = XCreateWindow(host_, DefaultRootWindow(host_), 0, 0, 400, 300, 0, CopyFromParent, InputOutput,
                         CopyFromParent, CWOverrideRedirect, &a);
    XMapWindow(host_, top_);
    XSync(host_, False);
    view_ = std::make_unique<plovren::X11View>(ui_.loop(), top_, plovren::Size{}, 2.0f);
    ASSERT_TRUE(view_->valid());
    ui_.loop().post([this] { view_->set_client(&client_); });
  }
  void TearDown() override {
    ui_.stop();
    view_.reset();
    if (host_) {
      XDestroyWindow(host_, top_);
      XCloseDisplay(host_);
    }
  }

  void send_button(int type, int x, int y) {
    XEvent e{};
    e.xbutton.type = type;
    e.xbutton.display = host_;
    e.xbutton.window = view_->window();
    e.xbutton.x = x;
    e.xbutton.y = y;
    e.xbutton.button = Button1;
    e.xbutton.same_screen = True;
    XSendEvent(host_, view_->window(), False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
    XFlush(host_);
  }

  plovren::UiThread ui_;
  ObservedClient client_;
  Display* host_ = nullptr;
  Window top_ = 0;
  std::unique_ptr<plovren::X11View> view_;
};

TEST_F(X11ViewTest, FollowsTheParentsSizeAndMapsPointerToLogicalPixels) {
  // First frame: the parent's size, in logical pixels at ratio 2.
  ASSERT_TRUE(client_.wait_for([](auto& s) { return !s.frame_sizes.empty(); }));
  auto seen = client_.seen();
  ASSERT_FALSE(seen.metrics.empty());
  EXPECT_EQ(seen.metrics.back().size, (plovren::Size{200, 150}));
  EXPECT_EQ(seen.metrics.back().pixel_ratio, 2.0f);
  EXPECT_EQ(seen.frame_sizes.front(), (plovren::Size{400, 300}));

  // The host resizes its window: the view follows, the client hears of it
  // and the next frame has the new size.
  XResizeWindow(host_, top_, 500, 360);
  XFlush(host_);
  ASSERT_TRUE(client_.wait_for([](auto& s) {
    return !s.frame_sizes.empty() && s.frame_sizes.back() == plovren::Size{500, 360};
  }));
  EXPECT_EQ(client_.seen().metrics.back().size, (plovren::Size{250, 180}));

  send_button(ButtonPress, 100, 60);
  send_button(ButtonRelease, 102, 64);
  ASSERT_TRUE(client_.wait_for([](auto& s) { return s.pointers.size() >= 2; }));
  seen = client_.seen();
  EXPECT_EQ(seen.pointers[0].kind, PointerEvent::Kind::down);
  EXPECT_EQ(seen.pointers[0].position.x, 50);
  EXPECT_EQ(seen.pointers[0].position.y, 30);
  EXPECT_EQ(seen.pointers[1].kind, PointerEvent::Kind::up);
  EXPECT_EQ(seen.pointers[1].position.y, 32);
}

}  // namespace
