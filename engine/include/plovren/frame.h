#pragma once
// Frames: how the UI side (the toolkit) and a view meet. A frame is made only
// when the UI side asked for one (something is dirty or animating), at most
// 60 per second; with nothing to do no frame is made and no CPU is used.
// Frame time is handed in by the view, never read by the UI side, so the
// headless view can step it deterministically.

#include <chrono>

#include "plovren/canvas.h"
#include "plovren/geometry.h"

namespace plovren {

struct WindowMetrics {
  Size size;              // logical pixels (physical / pixel_ratio)
  float pixel_ratio = 1;  // physical pixels per logical pixel (DPI / 96)
  float text_scale = 1;
  friend bool operator==(const WindowMetrics&, const WindowMetrics&) = default;
};

struct PointerEvent {
  enum class Kind { down, move, up, cancel };
  enum class Button { primary, secondary, middle };
  Kind kind = Kind::down;
  Point position;                   // logical pixels
  Button button = Button::primary;  // the button that went down or up
};

using FrameTime = std::chrono::nanoseconds;

// Implemented by the engine for each view; called by the UI side on the UI thread.
class FrameHost {
 public:
  virtual ~FrameHost() = default;
  // Asks for one frame as soon as allowed.
  virtual void request_frame() = 0;
  // Asks for a frame no earlier than the given frame time (timers of the UI
  // side, e.g. the end of a toast's visible time, without idle frames).
  virtual void request_frame_at(FrameTime time) = 0;
  // The frame time of the latest frame (or now, between frames).
  virtual FrameTime now() const = 0;
  virtual const WindowMetrics& metrics() const = 0;
};

// Implemented by the UI side; every call on the UI thread.
class FrameClient {
 public:
  virtual ~FrameClient() = default;
  virtual void attach(FrameHost& host) = 0;
  virtual void metrics_changed(const WindowMetrics& metrics) = 0;
  virtual void pointer_event(const PointerEvent& event) = 0;
  // One frame: advance animations to `time`, rebuild and lay out what is dirty.
  virtual void begin_frame(FrameTime time) = 0;
  // Paints the whole window (logical coordinates; the canvas scales).
  virtual void paint(Canvas& canvas) = 0;
  // After the frame was painted: end-of-frame callbacks.
  virtual void end_frame() = 0;
};

}  // namespace plovren
