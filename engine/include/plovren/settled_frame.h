#pragma once
// The settled frame: what a native view tells other processes (tests, tools)
// about its window. Once the UI side has asked for nothing more after a frame
// (no animation, transition or timed frame is running) and that frame is on
// the window, the view puts the frame's checksum on its own window; the moment
// anything asks for a new frame the checksum is taken away again, before that
// frame is made. So a picture of the window whose checksum equals the
// published one is the screen at rest, never a step of an animation.
//
// Windows: a window property (GetPropW) of the view's child window, the
// checksum as the handle value. X11: a CARDINAL property of the view's window.

#include <cstddef>
#include <cstdint>

namespace plovren {

inline constexpr wchar_t kSettledFrameProperty[] = L"PlovrenSettledFrame";
inline constexpr char kSettledFrameAtom[] = "_PLOVREN_SETTLED_FRAME";

// FNV-1a with a whole pixel as its unit, over 0x00RRGGBB (alpha ignored:
// the screen keeps none), row after row: one multiplication a pixel, paid
// once per screen at rest. Never 0, so that 0 can mean "not at rest". A
// capture of the window's client area gives the same value as the frame
// when it shows that frame.
inline std::uint32_t settled_frame_checksum(const std::uint32_t* pixels, std::size_t count) {
  std::uint32_t hash = 2166136261u;
  for (std::size_t i = 0; i < count; ++i) hash = (hash ^ (pixels[i] & 0xFFFFFF)) * 16777619u;
  return hash ? hash : 1;
}

}  // namespace plovren
