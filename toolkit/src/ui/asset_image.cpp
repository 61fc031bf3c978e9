/*
 * Lays out and draws an image found by its asset name. Each layout asks the frame's image cache
 * for the bitmap and takes the natural size from it; painting uses the bitmap kept from there.
 */
#include "plovren_toolkit/ui/asset_image.h"

#include <algorithm>

namespace plovren::ui {

AssetImage::AssetImage(std::string asset_name, std::optional<float> width, std::optional<float> height, ImageFit fit)
    : asset_name_(std::move(asset_name)), width_(width), height_(height), fit_(fit) {}

Size AssetImage::perform_layout(const Constraints& constraints, const FrameContext& frame) {
  // Without a cache, a bitmap from an earlier layout stays in use.
  if (ImageCache* images = frame.images()) bitmap_ = images->load(asset_name_);
  Size natural = bitmap_ ? Size{float(bitmap_->width()), float(bitmap_->height())} : Size{};
  Constraints own = constraints;
  if (width_) own = own.tighten_width(*width_);
  if (height_) own = own.tighten_height(*height_);
  return own.constrain(natural);
}

void AssetImage::paint(Canvas& canvas, Point origin) {
  if (!bitmap_ || size().empty()) return;
  Rect dst{origin.x, origin.y, size().width, size().height};
  if (fit_ == ImageFit::contain) {
    // The smaller ratio keeps the whole image visible: a 200x100 bitmap in a 100x100 box is scaled
    // by 0.5 to 100x50 and starts 25 below the top. Any other fit stretches it over the box.
    float scale = std::min(size().width / bitmap_->width(), size().height / bitmap_->height());
    float w = bitmap_->width() * scale, h = bitmap_->height() * scale;
    dst = {origin.x + (size().width - w) / 2, origin.y + (size().height - h) / 2, w, h};
  }
  canvas.draw_image(*bitmap_, dst);
}

}  // namespace plovren::ui
