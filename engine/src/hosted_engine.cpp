#include "plovren/hosted_engine.h"

#include <utility>

namespace plovren {

// The engine is made first, with the runner that platform_ takes over next.
HostedEngine::HostedEngine(EngineProject project, std::unique_ptr<PlatformRunner> platform)
    : engine_(std::make_unique<Engine>(std::move(project), *platform)), platform_(std::move(platform)) {}

HostedEngine::~HostedEngine() {
  // Pages are disposed and the UI loop stops before anything they use goes;
  // the members then go in the reverse order of their declaration.
  engine_->shutdown();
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
