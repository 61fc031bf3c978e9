#pragma once
// Golden-image comparison: a frame matches its golden PNG when every pixel
// is within a per-channel tolerance, except for a tiny share of pixels
// (anti-aliased edges may differ between compilers). On a mismatch the
// actual frame and a diff picture (red where pixels differ) are written to
// the output folder. With PLOVREN_UPDATE_GOLDENS=1 in the environment a
// missing or differing golden is written instead, to be looked at before it
// is kept.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "plovren/bitmap.h"

namespace plovren::ui::testing {

inline int channel_difference(std::uint32_t a, std::uint32_t b) {
  int most = 0;
  for (int shift = 0; shift < 32; shift += 8)
    most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
  return most;
}

inline ::testing::AssertionResult matches_golden(const Bitmap& actual, const std::string& golden_dir,
                                                 const std::string& output_dir, const std::string& name,
                                                 int tolerance = 24, double allowed_share = 0.002) {
  std::string golden_path = golden_dir + "/" + name + ".png";
  bool update = std::getenv("PLOVREN_UPDATE_GOLDENS") != nullptr;
  Bitmap golden = Bitmap::load_png(golden_path);
  if (golden.width() == 0 && !update) return ::testing::AssertionFailure() << "no golden " << golden_path;

  long bad = 0;
  bool same_size = golden.width() == actual.width() && golden.height() == actual.height();
  Bitmap diff(actual.width(), actual.height(), 0xFFFFFFFF);
  if (same_size) {
    for (int y = 0; y < actual.height(); ++y)
      for (int x = 0; x < actual.width(); ++x)
        if (channel_difference(actual.pixel(x, y), golden.pixel(x, y)) > tolerance) {
          ++bad;
          diff.row(y)[x] = 0xFFFF0000;
        }
  }
  double share = double(bad) / std::max(1, actual.width() * actual.height());
  if (same_size && share <= allowed_share) return ::testing::AssertionSuccess() << bad << " pixels differ";

  if (update) {
    actual.save_png(golden_path);
    return ::testing::AssertionSuccess() << "golden written: " << golden_path;
  }
  std::filesystem::create_directories(output_dir);
  actual.save_png(output_dir + "/" + name + ".actual.png");
  diff.save_png(output_dir + "/" + name + ".diff.png");
  if (!same_size)
    return ::testing::AssertionFailure() << name << ": size " << actual.width() << "x" << actual.height()
                                         << ", golden " << golden.width() << "x" << golden.height();
  return ::testing::AssertionFailure() << name << ": " << bad << " pixels (" << share * 100
                                       << " %) differ; see " << output_dir;
}

}  // namespace plovren::ui::testing
