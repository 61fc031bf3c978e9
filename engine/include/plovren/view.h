#pragma once
// The contract every view implements (headless, Win32, X11): a surface that
// shows the frames of one FrameClient and feeds it window metrics and
// pointer input. Everything a view does towards the client happens on the UI
// thread; native views receive their window's messages on the platform
// thread and post them over.

#include "plovren/frame.h"

namespace plovren {

class View {
 public:
  virtual ~View() = default;
  // Attaches the UI side (null detaches): the client gets attach(),
  // metrics_changed() and a first frame. Call on the UI thread.
  virtual void set_client(FrameClient* client) = 0;
  // The metrics last handed to the client. UI thread.
  virtual const WindowMetrics& metrics() const = 0;
  // Frames painted so far (an idle view paints none). UI thread.
  virtual int frame_count() const = 0;
};

}  // namespace plovren
