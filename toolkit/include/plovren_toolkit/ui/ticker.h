#pragma once
// Something that animates: ticked at the start of every frame while it is
// registered with the frame's context (see FrameContext).

#include <optional>

#include "plovren/frame.h"

namespace plovren::ui {

class Ticker {
 public:
  virtual ~Ticker() = default;
  // Advances to `now`. Returns the frame time at which the next frame is
  // wanted (`now` or earlier: as soon as possible), or nothing when the
  // animation has ended; the context then forgets the ticker.
  virtual std::optional<FrameTime> tick(FrameTime now) = 0;
};

}  // namespace plovren::ui
