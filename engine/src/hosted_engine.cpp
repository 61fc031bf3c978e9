#include "plovren/hosted_engine.h"

#include <utility>

namespace plovren {

HostedEngine::HostedEngine(EngineProject project, std::unique_ptr<PlatformRunner> platform)
    : platform_(std::move(platform)), engine_(std::make_unique<Engine>(std::move(project), *platform_)) {}

HostedEngine::~HostedEngine() {
  // Pages are disposed and the UI loop stops before anything they use goes.
  engine_->shutdown();
  attachment_.reset();
  // On the platform thread, before the host's window goes.
  view_.reset();
  // Queued platform work runs now, while the engine's channels still exist.
  platform_.reset();
  engine_.reset();
}

bool HostedEngine::start(const ViewMaker& make_view) {
  view_ = make_view(engine_->loop());
  if (!view_) {
    engine_->shutdown();
    return false;
  }
  attachment_ = engine_->attach_view(*view_);
  if (engine_->start()) return true;
  engine_->shutdown();
  return false;
}

}  // namespace plovren
