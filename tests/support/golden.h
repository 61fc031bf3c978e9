#pragma once
// Golden pictures. A picture drawn by a test is compared with <name>.png in
// the golden/ folder beside that test's sources; plovren_golden_test() in
// tests/support/CMakeLists.txt gives a test target that folder and an output
// folder in the build.
//
// The one rule: a pixel differs when any channel of its straight (not
// premultiplied) colour is off by more than `channel`; a picture matches when
// it has the golden picture's size and at most `share` of its pixels differ.
//
// On a mismatch the actual picture and a diff (the actual one faded, red
// where pixels differ) are written to the output folder. With
// PLOVREN_UPDATE_GOLDEN=1 in the environment a missing or differing golden
// picture is written instead, to be looked at before it is kept.

#include <gtest/gtest.h>

#include <string>

#include "plovren/bitmap.h"

namespace golden {

struct Tolerance {
  int channel;
  double share;
};

// Canvas drawings: room only for float rounding between compilers.
inline constexpr Tolerance kDrawing{3, 0.0};
// Whole frames of the user interface: anti-aliased text edges may differ
// between compilers and between a headless and a native window's path.
inline constexpr Tolerance kFrame{24, 0.002};

// The share of pixels that differ by more than `channel`; 1 when the sizes
// differ or the pictures are empty.
double differing_share(const plovren::Bitmap& a, const plovren::Bitmap& b, int channel);

// `actual` against <golden_folder>/<name>.png.
testing::AssertionResult matches(const plovren::Bitmap& actual, const std::string& golden_folder,
                                 const std::string& output_folder, const std::string& name, Tolerance tolerance);

#ifdef PLOVREN_GOLDEN_DIR
// `actual` against <name>.png in the golden folder of this test target.
inline testing::AssertionResult matches_golden(const plovren::Bitmap& actual, const std::string& name,
                                               Tolerance tolerance) {
  return matches(actual, PLOVREN_GOLDEN_DIR, PLOVREN_GOLDEN_OUTPUT_DIR, name, tolerance);
}
#endif

}  // namespace golden
