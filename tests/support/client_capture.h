#pragma once
// What another process's window shows: its client area read back from the
// screen, as 0x00RRGGBB pixels.

#include <windows.h>

#include <cstdint>
#include <vector>

#include "plovren/bitmap.h"

struct ClientPicture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  bool empty() const { return pixels.empty(); }
  bool operator==(const ClientPicture&) const = default;
  // Whether every pixel is `colour` (0x00RRGGBB).
  bool uniform(std::uint32_t colour) const;
  // The picture as opaque 0xFFRRGGBB pixels; empty when it is.
  plovren::Bitmap opaque() const;
};

// Empty when the window has no client area or the screen cannot be read.
ClientPicture CaptureClientArea(HWND window);
