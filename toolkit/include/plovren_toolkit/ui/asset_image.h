#pragma once
// A picture from the asset folder. Given sizes are clamped to what is
// allowed (infinity: as large as allowed, i.e. filling the area); open sides
// take the picture's own size. A missing or broken picture takes its room
// and draws nothing.

#include <memory>
#include <optional>
#include <string>

#include "plovren/bitmap.h"
#include "plovren_toolkit/ui/element.h"

namespace plovren::ui {

// fill: stretched to the box; contain: as large as fits, centred, aspect kept.
enum class ImageFit { fill, contain };

class AssetImage : public Element {
 public:
  explicit AssetImage(std::string asset_name, std::optional<float> width = std::nullopt,
                      std::optional<float> height = std::nullopt, ImageFit fit = ImageFit::fill);

  const std::string& asset_name() const { return asset_name_; }
  bool loaded() const { return bitmap_ != nullptr; }
  void paint(Canvas& canvas, Point origin) override;

 protected:
  Size perform_layout(const Constraints& constraints, const FrameContext& frame) override;

 private:
  std::string asset_name_;
  std::optional<float> width_, height_;
  ImageFit fit_;
  std::shared_ptr<const Bitmap> bitmap_;
};

}  // namespace plovren::ui
