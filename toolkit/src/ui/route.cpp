#include "plovren_toolkit/ui/route.h"

#include <algorithm>

namespace plovren::ui {

bool Route::advance(FrameTime now, FrameTime duration) {
  if (progress_ >= 1) return false;
  // The transition starts with the first frame that shows the route.
  if (!started_) started_ = now;
  progress_ = std::clamp(float((now - *started_).count()) / float(duration.count()), 0.f, 1.f);
  return progress_ < 1;
}

}  // namespace plovren::ui
