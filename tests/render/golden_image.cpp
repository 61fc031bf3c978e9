/*
 * Checks rendered pictures against stored PNG files and renders the pictures to check. A test
 * paints through a headless view into a bitmap, then passes that bitmap on with a name that picks
 * the golden file. Pixels are compared after their premultiplied alpha is undone, and a single
 * pixel beyond the tolerance fails the check.
 */
#include "golden_image.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "plovren/headless_view.h"

namespace render_test {

namespace {

int channel(std::uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

// Straight colour of a premultiplied pixel, to compare what a viewer sees.
std::uint32_t straight(std::uint32_t p) {
  // Division by alpha rounds to nearest: 0x80400000 has alpha 128 and red 64, so red becomes (64 *
  // 255 + 64) / 128 = 128. The cap at 255 keeps a colour larger than its alpha from spilling into
  // the next channel. With alpha 0 the colour is dropped, so all fully transparent pixels compare
  // equal.
  std::uint32_t a = p >> 24;
  if (a == 0 || a == 255) return a == 0 ? 0 : p;
  auto ch = [&](int shift) { return std::min<std::uint32_t>((((p >> shift) & 0xFF) * 255 + a / 2) / a, 255); };
  return (a << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
}

}  // namespace

testing::AssertionResult matches_golden(const plovren::Bitmap& actual, const std::string& name) {
  const std::string golden_path = std::string(PLOVREN_GOLDEN_DIR) + "/" + name + ".png";
  const char* update = std::getenv("PLOVREN_UPDATE_GOLDEN");
  // Only the exact value "1" updates; this path returns before any comparison.
  if (update && std::string(update) == "1") {
    if (!actual.save_png(golden_path)) return testing::AssertionFailure() << "cannot write " << golden_path;
    return testing::AssertionSuccess() << "updated " << golden_path;
  }

  plovren::Bitmap golden = plovren::Bitmap::load_png(golden_path);
  if (golden.width() == 0) {
    return testing::AssertionFailure() << "no golden picture " << golden_path
                                       << " (PLOVREN_UPDATE_GOLDEN=1 makes it)";
  }
  std::filesystem::create_directories(PLOVREN_TEST_OUTPUT_DIR);
  const std::string actual_path = std::string(PLOVREN_TEST_OUTPUT_DIR) + "/" + name + ".actual.png";
  // Must come before the loop, which reads both bitmaps with the actual picture's coordinates.
  if (golden.width() != actual.width() || golden.height() != actual.height()) {
    actual.save_png(actual_path);
    return testing::AssertionFailure() << name << ": size " << actual.width() << "x" << actual.height()
                                       << ", golden " << golden.width() << "x" << golden.height() << "; actual in "
                                       << actual_path;
  }

  // The diff shows the actual picture faded, with differing pixels in red.
  plovren::Bitmap diff(actual.width(), actual.height());
  int mismatched = 0, worst = 0;
  for (int y = 0; y < actual.height(); ++y) {
    for (int x = 0; x < actual.width(); ++x) {
      std::uint32_t a = straight(actual.pixel(x, y)), g = straight(golden.pixel(x, y));
      int d = 0;
      // Alpha (shift 24) counts like a colour.
      for (int shift : {0, 8, 16, 24}) d = std::max(d, std::abs(channel(a, shift) - channel(g, shift)));
      worst = std::max(worst, d);
      if (d > kChannelTolerance) {
        ++mismatched;
        diff.row(y)[x] = 0xFFFF0000;
      } else {
        // Green alone gives the grey: 128 becomes 192 + 32 = 224, and 255 gives 255, so it always
        // fits one byte.
        std::uint32_t grey = 0xC0 + (channel(a, 8) >> 2);
        diff.row(y)[x] = 0xFF000000 | (grey << 16) | (grey << 8) | grey;
      }
    }
  }
  if (mismatched == 0) return testing::AssertionSuccess();
  const std::string diff_path = std::string(PLOVREN_TEST_OUTPUT_DIR) + "/" + name + ".diff.png";
  actual.save_png(actual_path);
  diff.save_png(diff_path);
  return testing::AssertionFailure() << name << ": " << mismatched << " pixels differ (worst channel by " << worst
                                     << "); actual " << actual_path << ", diff " << diff_path;
}

plovren::Bitmap render(plovren::Size logical_size, float scale, const std::function<void(plovren::Canvas&)>& paint) {
  plovren::HeadlessView view(logical_size, scale);
  PaintClient client(paint);
  // The client has to be set before the pump, which paints through it.
  view.set_client(&client);
  view.pump();
  return view.frame();
}

}  // namespace render_test
