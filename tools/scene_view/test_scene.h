#pragma once
// A fixed scene in the look of the service screen, painted straight on the
// canvas: a picture, a bold 36 px and a 22 px Chinese line, a filled and an
// outlined rounded button, and a toast half faded in. Used by the scene_view
// program and by the render tests, which compare it with golden pictures and
// click its buttons through each view.

#include <functional>
#include <string>

#include "plovren/bitmap.h"
#include "plovren/frame.h"

namespace scene {

// The scene's logical size: the service screen's design size.
constexpr float kWidth = 729;
constexpr float kHeight = 540;
constexpr unsigned kBrandBlue = 0xFF3C82FE;

// A picture made from arithmetic, so that the scene needs no asset file.
plovren::Bitmap make_picture(int size);

// Where the scene puts its parts, in logical pixels.
plovren::Rect picture_rect();
plovren::Rect start_button_rect();
plovren::Rect stop_button_rect();

class TestScene : public plovren::FrameClient {
 public:
  TestScene();

  // Called on the UI thread with "start" or "stop" when a button is clicked
  // (pointer down and up on the same button).
  std::function<void(const std::string&)> on_click;
  // Called after each frame with the number of frames so far.
  std::function<void(int)> on_frame;

  void attach(plovren::FrameHost& host) override { host_ = &host; }
  void metrics_changed(const plovren::WindowMetrics&) override {}
  void pointer_event(const plovren::PointerEvent& event) override;
  void begin_frame(plovren::FrameTime) override {}
  void paint(plovren::Canvas& canvas) override;
  void end_frame() override;

 private:
  std::string hit(plovren::Point p) const;

  plovren::FrameHost* host_ = nullptr;
  plovren::Bitmap picture_;
  std::string pressed_;
  int frames_ = 0;
};

}  // namespace scene
