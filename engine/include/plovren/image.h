#pragma once
// Decoded pictures from the asset folder, kept in a cache.

#include <memory>
#include <string>

#include "plovren/bitmap.h"

namespace plovren {

class ImageCache {
 public:
  // The asset folder, e.g. <exe dir>/data/plovren_assets.
  explicit ImageCache(std::string asset_folder);
  // A decoded PNG by its asset name ("images/icon_tip_logo.png"); null when
  // the file is missing or not a picture. Decoded once, then served from the cache.
  std::shared_ptr<const Bitmap> load(const std::string& asset_name);
  const std::string& asset_folder() const { return asset_folder_; }

 private:
  std::string asset_folder_;
  struct Entries;
  std::shared_ptr<Entries> entries_;
};

}  // namespace plovren
