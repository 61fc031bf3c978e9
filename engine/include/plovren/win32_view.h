#pragma once
// The Windows view: a child window of the host's top-level window that shows
// the frames of a FrameClient and forwards mouse buttons and position, client
// size and DPI changes.
//
// Threads: the window is created, receives its messages and is destroyed on
// the platform thread (the one that runs the message loop). Input and
// metrics are posted to the UI loop; frames are painted on the UI thread and
// handed to the window under one mutex, then shown on WM_PAINT from a DIB.

#include <functional>
#include <memory>

#include "plovren/event_loop.h"
#include "plovren/view.h"

struct HWND__;

namespace plovren {

class Win32View final : public View {
 public:
  // Creates the child window covering the parent's client area. Platform
  // thread. hwnd() is null when the window could not be created.
  Win32View(EventLoop& ui_loop, HWND__* parent);
  // Platform thread; after the UI loop stopped or the client was detached.
  ~Win32View() override;
  Win32View(const Win32View&) = delete;
  Win32View& operator=(const Win32View&) = delete;

  HWND__* hwnd() const;

  // UI thread.
  void set_client(FrameClient* client) override;
  const WindowMetrics& metrics() const override;
  int frame_count() const override;
  // Asks for a frame although nothing in the UI changed: what is on screen
  // is painted again (after the system's fonts changed). UI thread.
  void repaint();

  // Called on the platform thread after WM_PAINT showed a frame (tools and
  // tests wait for it). Set before frames start.
  void set_on_painted(std::function<void()> callback);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace plovren
