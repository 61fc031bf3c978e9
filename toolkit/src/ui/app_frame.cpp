#include "plovren_toolkit/ui/app_frame.h"

#include <set>

#include "plovren_toolkit/ui/screen_adapter.h"
#include "plovren_toolkit/ui/sized_box.h"
#include "plovren_toolkit/ui/ui_binding.h"

namespace plovren::ui {

AppFrame::AppFrame(AppSettings settings) : settings_(std::move(settings)) {
  ScreenAdapter::init(settings_.design_size);
}

AppFrame::~AppFrame() {
  shutdown();
  // The application's callbacks and observers belong to the frame that showed it.
  UiBinding& binding = UiBinding::instance();
  if (!binding.frame() || binding.frame() == &context_) binding.detach_frame();
}

const Texts* AppFrame::texts(std::type_index kind) const {
  if (!texts_) return nullptr;
  auto found = texts_->loaded.find(kind);
  return found == texts_->loaded.end() ? nullptr : found->second.get();
}

void AppFrame::shutdown() {
  shut_down_ = true;
  discard_pages();
}

void AppFrame::attach(FrameHost& host) {
  host_ = &host;
  context_.set_host(&host);
  UiBinding::instance().attach_frame(&context_);
  metrics_changed(host.metrics());
  host.request_frame();
}

void AppFrame::metrics_changed(const WindowMetrics& metrics) {
  WindowMetrics old = context_.metrics();
  ScreenAdapter::set_window_size(metrics.size);
  context_.set_metrics(metrics);
  UiBinding::instance().notify_metrics_changed();
  if (metrics == old) return;
  if (metrics.size.empty()) {
    // Views make no frames for an empty window, so the pages go now.
    discard_pages();
    root_ = std::make_shared<SizedBox>(0.f, 0.f);
    root_dirty_ = false;
    return;
  }
  if (navigator_) navigator_->metrics_changed();
  // Only a change of size builds the frame again; pages that read the
  // metrics are rebuilt by their dependency whatever changed.
  if (metrics.size != old.size) root_dirty_ = true;
  context_.schedule_frame();
}

void AppFrame::start_pages() {
  navigator_ = std::make_shared<Navigator>(*this, settings_.navigator_observers);
  if (settings_.home) navigator_->push_named("/", settings_.home(), false);
  load_texts();
  root_dirty_ = true;
}

void AppFrame::discard_pages() {
  pointer_path_ = {};
  if (navigator_) {
    // Keep the navigator alive while its pages' hooks run.
    auto navigator = navigator_;
    navigator_.reset();
    navigator->dispose_all();
  }
  texts_.reset();
  root_dirty_ = true;
}

void AppFrame::load_texts() {
  texts_ = std::make_shared<TextsTable>();
  std::set<std::type_index> chosen;
  for (const auto& delegate : settings_.localizations_delegates) {
    if (!delegate || chosen.count(delegate->kind()) || !delegate->is_supported(settings_.locale)) continue;
    chosen.insert(delegate->kind());
    load_one(texts_, delegate, settings_.locale).detach();
  }
}

Task<void> AppFrame::load_one(std::shared_ptr<TextsTable> table, std::shared_ptr<const LocalizationsDelegate> delegate,
                              Locale locale) {
  std::shared_ptr<const Texts> texts = co_await delegate->load(locale);
  table->loaded[delegate->kind()] = std::move(texts);
}

void AppFrame::begin_frame(FrameTime time) {
  frame_time_ = time;
  // The asset folder may be given (or changed) at any time before a frame.
  context_.set_images(UiBinding::instance().images());
  wanted_ = context_.tick(time);

  if (context_.metrics().size.empty() || shut_down_) {
    if (navigator_) discard_pages();
    root_ = std::make_shared<SizedBox>(0.f, 0.f);
    root_dirty_ = false;
  } else {
    context_.begin_build();
    if (!navigator_) start_pages();
    navigator_->flush_popped();
    navigator_->build_pages();
    if (root_dirty_) {
      root_dirty_ = false;
      BuildContext context(*this, navigator_.get(), nullptr);
      ElementPtr child = navigator_->element();
      root_ = settings_.builder ? settings_.builder(context, child) : child;
      ++build_count_;
    }
    bool ticker_added = context_.end_build();
    // Whatever a hook changed during this build and was not built yet, or
    // an animation that started now, needs the next frame.
    if (ticker_added || root_dirty_ || (navigator_ && navigator_->needs_build())) wanted_ = time;
  }
  root_->layout(Constraints::tight(context_.metrics().size), context_);
}

void AppFrame::paint(Canvas& canvas) {
  canvas.clear(settings_.background);
  if (root_) root_->paint(canvas, {0, 0});
}

void AppFrame::end_frame() {
  UiBinding::instance().run_post_frame_callbacks();
  if (wanted_ && host_) {
    if (*wanted_ <= frame_time_)
      host_->request_frame();
    else
      host_->request_frame_at(*wanted_);
  }
  wanted_.reset();
}

void AppFrame::pointer_event(const PointerEvent& event) {
  if (event.kind == PointerEvent::Kind::down) {
    pointer_path_ = {};
    if (root_) root_->hit_test(pointer_path_, event.position, {0, 0});
  }
  // Copied: a handler may rebuild pages or start a new gesture.
  HitTestResult path = pointer_path_;
  for (const auto& entry : path.entries())
    entry.element->handle_pointer(event, {event.position.x - entry.origin.x, event.position.y - entry.origin.y},
                                  context_);
  if (event.kind == PointerEvent::Kind::up || event.kind == PointerEvent::Kind::cancel) pointer_path_ = {};
}

}  // namespace plovren::ui
