#include "plovren/x11_view.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "observed_client.h"
#include "plovren/settled_frame.h"
#include "plovren/ui_thread.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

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

// The checksum the view publishes on its window (plovren/settled_frame.h), 0 when none.
std::uint32_t published_checksum(Display* display, Window window) {
  const Atom atom = XInternAtom(display, plovren::kSettledFrameAtom, False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::uint32_t value = 0;
  if (XGetWindowProperty(display, window, atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success &&
      type == XA_CARDINAL && format == 32 && count == 1)
    value = static_cast<std::uint32_t>(*reinterpret_cast<const unsigned long*>(data));
  if (data) XFree(data);
  return value;
}

// The checksum of what the window shows on the server.
std::uint32_t screen_checksum(Display* display, Window window) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, window, &attributes);
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (!image) return 0;
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < attributes.height; ++y)
    for (int x = 0; x < attributes.width; ++x) pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)));
  XDestroyImage(image);
  return plovren::settled_frame_checksum(pixels.data(), pixels.size());
}

// The frame at rest is published after its picture reached the server; a
// new frame replaces it (withdrawn in between when the view's thread woke
// before the new frame was done, which the scheduler test covers).
TEST_F(X11ViewTest, PublishesTheFrameAtRestAfterItsPictureAndReplacesItForTheNext) {
  const Window view = view_->window();
  XSelectInput(host_, view, PropertyChangeMask);
  XSync(host_, False);
  // A published checksum other than `old`, awaited by the property's events.
  const auto next_published = [&](std::uint32_t old) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      if (const std::uint32_t value = published_checksum(host_, view); value && value != old) return value;
      if (std::chrono::steady_clock::now() >= deadline) return 0u;
      pollfd fd{ConnectionNumber(host_), POLLIN, 0};
      if (!XPending(host_)) poll(&fd, 1, 100);
      XEvent event;
      while (XCheckTypedWindowEvent(host_, view, PropertyNotify, &event)) {
      }
    }
  };

  // The first frame asks for nothing more: its checksum is published, and
  // the picture is on the server by then.
  const std::uint32_t first = next_published(0);
  ASSERT_NE(first, 0u) << "no frame at rest was published";
  EXPECT_EQ(screen_checksum(host_, view), first);

  // A resize asks for a frame: the new frame at rest, of the new size, is
  // published with its own checksum.
  XResizeWindow(host_, top_, 500, 360);
  XFlush(host_);
  const std::uint32_t second = next_published(first);
  ASSERT_NE(second, 0u) << "the resized frame at rest was not published";
  EXPECT_EQ(screen_checksum(host_, view), second);
}

}  // namespace
