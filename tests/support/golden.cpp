/*
 * Compares two pictures pixel by pixel in straight colour and turns the count of differing pixels
 * into a share. While matches holds that share against the tolerance, it also paints a diff
 * picture. A match returns before anything is written; after a mismatch, either the golden picture
 * is replaced, if the environment asks for it, or the actual picture is saved for inspection, with
 * the diff when the sizes agree.
 */
#include "golden.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

namespace golden {

namespace {

int channel_of(std::uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

// Straight colour of a premultiplied pixel, to compare what a viewer sees.
std::uint32_t straight(std::uint32_t p) {
  std::uint32_t a = p >> 24;
  // Alpha 0 would divide by zero below, and whatever colour it carries is invisible, so all such
  // pixels become equal. At 255 both forms are the same.
  if (a == 0 || a == 255) return a == 0 ? 0 : p;
  // Adding a / 2 rounds to nearest: alpha 128 with channel 64 gives (16320 + 64) / 128 = 128. The
  // cap handles a channel larger than its alpha.
  auto ch = [&](int shift) { return std::min<std::uint32_t>((((p >> shift) & 0xFF) * 255 + a / 2) / a, 255); };
  return (a << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
}

// The largest difference of any channel of the two pixels' straight colours.
int pixel_difference(std::uint32_t p, std::uint32_t q) {
  // Faint pixels magnify small steps: at alpha 10, premultiplied 5 and 6 become 128 and 153, a
  // difference of 25. Alpha itself is compared as well.
  const std::uint32_t a = straight(p), b = straight(q);
  int most = 0;
  for (int shift : {0, 8, 16, 24}) most = std::max(most, std::abs(channel_of(a, shift) - channel_of(b, shift)));
  return most;
}

bool update_requested() {
  const char* update = std::getenv("PLOVREN_UPDATE_GOLDEN");
  return update && std::string(update) == "1";
}

}  // namespace

double differing_share(const plovren::Bitmap& a, const plovren::Bitmap& b, int channel) {
  if (a.width() != b.width() || a.height() != b.height() || a.width() == 0 || a.height() == 0) return 1;
  long differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (pixel_difference(a.pixel(x, y), b.pixel(x, y)) > channel) ++differing;
  return double(differing) / (double(a.width()) * a.height());
}

testing::AssertionResult matches(const plovren::Bitmap& actual, const std::string& golden_folder,
                                 const std::string& output_folder, const std::string& name, Tolerance tolerance) {
  const std::string golden_path = golden_folder + "/" + name + ".png";
  const bool update = update_requested();
  const plovren::Bitmap expected = plovren::Bitmap::load_png(golden_path);
  // Zero width stands for a golden picture that could not be loaded. An update run carries on,
  // since writing one is its purpose.
  if (expected.width() == 0 && !update) {
    return testing::AssertionFailure() << "no golden picture " << golden_path << " (PLOVREN_UPDATE_GOLDEN=1 makes it)";
  }

  const bool same_size = expected.width() == actual.width() && expected.height() == actual.height();
  // The diff shows the actual picture faded, with differing pixels in red.
  plovren::Bitmap diff(actual.width(), actual.height());
  long differing = 0;
  int worst = 0;
  // With different sizes, the actual picture's coordinates could lie outside the expected one.
  if (same_size) {
    for (int y = 0; y < actual.height(); ++y) {
      for (int x = 0; x < actual.width(); ++x) {
        const int d = pixel_difference(actual.pixel(x, y), expected.pixel(x, y));
        worst = std::max(worst, d);
        // A difference equal to the tolerance still passes: with kDrawing 3 is accepted and 4
        // counts.
        if (d > tolerance.channel) {
          ++differing;
          diff.row(y)[x] = 0xFFFF0000;
        } else {
          // Green serves as brightness, squeezed into the light range 192 to 255 so that red
          // stands out: 0 gives 192, 128 gives 224.
          const std::uint32_t grey = 0xC0 + (channel_of(straight(actual.pixel(x, y)), 8) >> 2);
          diff.row(y)[x] = 0xFF000000 | (grey << 16) | (grey << 8) | grey;
        }
      }
    }
  }
  // The floor of 1 avoids dividing by zero for an empty picture. For 800x600, a share of 0.002
  // allows 960 differing pixels.
  const double share = double(differing) / std::max(1.0, double(actual.width()) * actual.height());
  if (same_size && share <= tolerance.share) {
    return testing::AssertionSuccess() << differing << " pixels differ";
  }

  // Reached only after a mismatch, so an update run leaves golden pictures within tolerance
  // untouched.
  if (update) {
    if (!actual.save_png(golden_path)) return testing::AssertionFailure() << "cannot write " << golden_path;
    return testing::AssertionSuccess() << "golden picture written: " << golden_path;
  }
  std::filesystem::create_directories(output_folder);
  const std::string actual_path = output_folder + "/" + name + ".actual.png";
  actual.save_png(actual_path);
  if (!same_size) {
    return testing::AssertionFailure() << name << ": size " << actual.width() << "x" << actual.height() << ", golden "
                                       << expected.width() << "x" << expected.height() << "; actual in " << actual_path;
  }
  const std::string diff_path = output_folder + "/" + name + ".diff.png";
  diff.save_png(diff_path);
  return testing::AssertionFailure() << name << ": " << differing << " pixels (" << share * 100
                                     << " %) differ (worst channel by " << worst << "); actual " << actual_path
                                     << ", diff " << diff_path;
}

}  // namespace golden
