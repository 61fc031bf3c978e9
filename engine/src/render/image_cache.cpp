#include "plovren/image.h"

#include <map>
#include <mutex>

namespace plovren {

// Shared so that copies of a cache (one per view, say) decode each picture once.
struct ImageCache::Entries {
  std::mutex mutex;
  // Missing pictures are remembered as null, so a screen that is rebuilt
  // every frame does not go back to the disk for them.
  std::map<std::string, std::shared_ptr<const Bitmap>> decoded;
};

ImageCache::ImageCache(std::string asset_folder)
    : asset_folder_(std::move(asset_folder)), entries_(std::make_shared<Entries>()) {}

std::shared_ptr<const Bitmap> ImageCache::load(const std::string& asset_name) {
  std::lock_guard lock(entries_->mutex);
  auto found = entries_->decoded.find(asset_name);
  if (found != entries_->decoded.end()) return found->second;
  Bitmap bitmap = Bitmap::load_png(asset_folder_ + "/" + asset_name);
  std::shared_ptr<const Bitmap> entry;
  if (bitmap.width() > 0) entry = std::make_shared<const Bitmap>(std::move(bitmap));
  entries_->decoded.emplace(asset_name, entry);
  return entry;
}

}  // namespace plovren
