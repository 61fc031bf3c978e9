// An application library for the host's in-process window tests: one frame
// client that paints the window a plain colour, makes a frame only when the
// view asks (attach, metrics) and counts what it painted, so that a test can
// see a frame that nothing in the UI asked for.
#include <atomic>

#include "plovren/canvas.h"
#include "plovren/engine.h"

namespace {

std::atomic<int> g_frames{0};
std::atomic<int> g_width{0}, g_height{0};  // logical size of the latest frame

class PaintingClient final : public plovren::FrameClient {
 public:
  void attach(plovren::FrameHost& host) override {
    host_ = &host;
    host.request_frame();
  }
  void metrics_changed(const plovren::WindowMetrics&) override { host_->request_frame(); }
  void pointer_event(const plovren::PointerEvent&) override {}
  void begin_frame(plovren::FrameTime) override {}
  void paint(plovren::Canvas& canvas) override {
    canvas.clear(plovren::Color{0xFF2060A0});
    g_width = static_cast<int>(host_->metrics().size.width);
    g_height = static_cast<int>(host_->metrics().size.height);
    ++g_frames;
  }
  void end_frame() override {}

 private:
  plovren::FrameHost* host_ = nullptr;
};

}  // namespace

extern "C" __declspec(dllexport) void PlovrenAppMain(plovren::AppContext* context) {
  static PaintingClient client;  // lives until the library is unloaded
  context->set_frame_client(&client);
}

// Frames painted so far and the logical size of the latest one.
extern "C" __declspec(dllexport) void PaintingAppFrames(int* frames, int* width, int* height) {
  *frames = g_frames;
  *width = g_width;
  *height = g_height;
}
