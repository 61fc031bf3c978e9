#pragma once
// What a test can tell from a frame of the service screen (at pixel ratio 1)
// without comparing whole pictures: whether it is blank, where the one
// button is and which of the two it is, and whether a toast shows.

#include <cstdint>
#include <optional>

#include "plovren/bitmap.h"
#include "plovren/geometry.h"

namespace frame_probe {

constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kBrandBlue = 0xFF3C82FE;

// Every pixel has this colour.
bool isUniform(const plovren::Bitmap& frame, std::uint32_t colour);

// The centre of the start or stop button: both are 254 x 70 with brand blue
// (give or take a little anti-aliasing) on their bottom edge (fill or border), and nothing below them is brand
// blue. Absent when no such edge is found.
std::optional<plovren::Point> buttonCenter(const plovren::Bitmap& frame);

// True when the button is the filled start button, false for the white stop
// button with its blue border; absent without a button.
std::optional<bool> showsStartButton(const plovren::Bitmap& frame);

// A toast's dark box lies in the band below the window's top edge.
bool showsToast(const plovren::Bitmap& frame);

}  // namespace frame_probe
