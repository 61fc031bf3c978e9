#pragma once
// The X11 view for the Linux host: a window that shows the frames of a
// FrameClient and forwards mouse buttons and position, size changes and the
// pixel ratio. It is a child of the host's window (following the parent's
// size) or, with no parent, a top-level window of its own.
//
// Threads: the view has its own connection to the X server and its own
// thread that waits on it, so the host's event loop needs no part in it.
// Input and metrics are posted to the UI loop; frames are painted on the UI
// thread and handed over under one mutex, then put on the window by the
// view's thread.

#include <functional>
#include <memory>

#include "plovren/event_loop.h"
#include "plovren/view.h"

namespace plovren {

class X11View final : public View {
 public:
  // display_name null: $DISPLAY. parent 0: a top-level window of
  // logical_size. valid() is false when the display or window failed.
  X11View(EventLoop& ui_loop, unsigned long parent, Size logical_size, float pixel_ratio = 1,
          const char* display_name = nullptr);
  // After the UI loop stopped or the client was detached, and before the
  // parent window is destroyed (drawing on a destroyed window is an X error,
  // which ends the process); any thread.
  ~X11View() override;
  X11View(const X11View&) = delete;
  X11View& operator=(const X11View&) = delete;

  bool valid() const;
  unsigned long window() const;
  // A new pixel ratio (the host's DPI changed); any thread.
  void set_pixel_ratio(float pixel_ratio);

  // UI thread.
  void set_client(FrameClient* client) override;
  const WindowMetrics& metrics() const override;
  int frame_count() const override;

  // Called on the view's thread: after a frame reached the X server, and
  // when the window manager asks to close a top-level view. Set before frames start.
  void set_on_presented(std::function<void()> callback);
  void set_on_close_request(std::function<void()> callback);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace plovren
