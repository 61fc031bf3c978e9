#pragma once
// The application frame: the root of the UI, connected to a view as its
// FrameClient. It holds the navigator (first page from settings.home, route
// "/"), loads the localised texts, keeps the screen-size adaptation and the
// window metrics up to date, builds the element tree (settings.builder
// around the navigator) again whenever the window's size changes, routes
// pointer events and drives frames: a frame is asked for only when something
// is dirty or animating. Its context (metrics, frame time, frame requests,
// animations) is handed to the elements and pages it shows.
//
// A window of 0 × 0 shows an empty element and discards every page; when a
// size comes back the frame is built from scratch, starting again from the
// first page and loading its texts again.

#include <memory>
#include <optional>
#include <typeindex>
#include <unordered_map>

#include "plovren_toolkit/ui/app_settings.h"
#include "plovren_toolkit/ui/frame_context.h"
#include "plovren_toolkit/ui/hit_test_result.h"
#include "plovren_toolkit/ui/navigator.h"

namespace plovren::ui {

class AppFrame : public FrameClient {
 public:
  explicit AppFrame(AppSettings settings);
  ~AppFrame() override;  // disposes every page
  AppFrame(const AppFrame&) = delete;
  AppFrame& operator=(const AppFrame&) = delete;

  const AppSettings& settings() const { return settings_; }
  // Null before the first frame and while the window is 0 × 0.
  Navigator* navigator() const { return navigator_.get(); }
  // Loaded texts of one kind, or null.
  const Texts* texts(std::type_index kind) const;
  // How often the element tree (builder and all) was built.
  std::size_t build_count() const { return build_count_; }
  const ElementPtr& root() const { return root_; }
  FrameContext& context() { return context_; }

  // Disposes every page now (the engine shutting down).
  void shutdown();

  void attach(FrameHost& host) override;
  void metrics_changed(const WindowMetrics& metrics) override;
  void pointer_event(const PointerEvent& event) override;
  void begin_frame(FrameTime time) override;
  void paint(Canvas& canvas) override;
  void end_frame() override;

 private:
  struct TextsTable {
    std::unordered_map<std::type_index, std::shared_ptr<const Texts>> loaded;
  };
  void start_pages();
  void discard_pages();
  void load_texts();
  static Task<void> load_one(std::shared_ptr<TextsTable> table, std::shared_ptr<const LocalizationsDelegate> delegate,
                             Locale locale);

  AppSettings settings_;
  // Declared before everything that may hold elements or tickers.
  FrameContext context_;
  FrameHost* host_ = nullptr;
  std::shared_ptr<Navigator> navigator_;
  std::shared_ptr<TextsTable> texts_;
  ElementPtr root_;
  bool root_dirty_ = true;
  bool shut_down_ = false;
  std::size_t build_count_ = 0;
  FrameTime frame_time_{0};
  std::optional<FrameTime> wanted_;
  HitTestResult pointer_path_;
};

}  // namespace plovren::ui
