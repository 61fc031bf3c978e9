/*
 * Wraps the paint function in a client, which must be set before the pump that produces the frame.
 */
#include "paint_client.h"

#include "plovren/headless_view.h"

namespace render_test {

plovren::Bitmap render(plovren::Size logical_size, float scale, const std::function<void(plovren::Canvas&)>& paint) {
  plovren::HeadlessView view(logical_size, scale);
  PaintClient client(paint);
  view.set_client(&client);
  view.pump();
  return view.frame();
}

}  // namespace render_test
