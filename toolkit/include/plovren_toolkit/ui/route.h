#pragma once
// One entry of the navigation stack: a named page and how far its entry
// transition has come.

#include <memory>
#include <optional>
#include <string>

#include "plovren/frame.h"
#include "plovren_toolkit/ui/page_host.h"

namespace plovren::ui {

class Route {
 public:
  Route(std::string name, std::unique_ptr<PageHost> host, bool animate)
      : name_(std::move(name)), host_(std::move(host)), progress_(animate ? 0.f : 1.f) {}

  const std::string& name() const { return name_; }
  PageHost& host() const { return *host_; }
  // 0 at the start of the entry transition, 1 when it is fully shown.
  float progress() const { return progress_; }

  // Advances the entry transition; false once it has ended.
  bool advance(FrameTime now, FrameTime duration);

 private:
  std::string name_;
  std::unique_ptr<PageHost> host_;
  float progress_;
  std::optional<FrameTime> started_;
};

}  // namespace plovren::ui
