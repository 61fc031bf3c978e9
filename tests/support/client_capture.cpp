/*
 * Copies a window's client area off the screen and finds out when it shows a frame at rest. The
 * program being watched publishes such a frame as a checksum in a window property, on the window
 * or a descendant. CaptureSettledClientArea reads that value, captures the screen, hashes the
 * pixels and reads the value again; it accepts the picture only if all three agree and the
 * caller's predicate does too. Otherwise it tries again until the deadline.
 */
#include "client_capture.h"

#include <algorithm>
#include <thread>

#include "plovren/settled_frame.h"

bool ClientPicture::uniform(std::uint32_t colour) const {
  // all_of is true for an empty range, so without the first test a failed capture would count as
  // uniform in every colour.
  return !pixels.empty() && std::all_of(pixels.begin(), pixels.end(), [&](std::uint32_t p) { return p == colour; });
}

plovren::Bitmap ClientPicture::opaque() const {
  if (empty()) return {};
  plovren::Bitmap bitmap(width, height);
  // Captured pixels have a zero top byte, which would mean fully transparent here: 0x00336699
  // becomes 0xFF336699.
  for (std::size_t i = 0; i < pixels.size(); ++i) bitmap.pixels()[i] = 0xFF000000 | pixels[i];
  return bitmap;
}

std::uint32_t ClientPicture::checksum() const { return plovren::settled_frame_checksum(pixels.data(), pixels.size()); }

namespace {

BOOL CALLBACK FindPublishedChecksum(HWND child, LPARAM found) {
  const auto value =
      static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(GetPropW(child, plovren::kSettledFrameProperty)));
  *reinterpret_cast<std::uint32_t*>(found) = value;
  return value == 0;  // on to the next child while none is found
}

}  // namespace

std::uint32_t PublishedSettledFrame(HWND window) {
  std::uint32_t found =
      static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(GetPropW(window, plovren::kSettledFrameProperty)));
  // The window's own value wins; otherwise the first descendant with a nonzero value ends the
  // enumeration.
  if (!found) EnumChildWindows(window, &FindPublishedChecksum, reinterpret_cast<LPARAM>(&found));
  return found;
}

SettledCapture CaptureSettledClientArea(HWND window, std::chrono::milliseconds limit,
                                        const std::function<bool(const ClientPicture&)>& wanted) {
  SettledCapture result;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // The checksum before the picture: withdrawn in between, it cannot match.
    const std::uint32_t published = PublishedSettledFrame(window);
    if (published) {
      result.picture = CaptureClientArea(window);
      if (!result.picture.empty() && result.picture.checksum() == published && wanted(result.picture)) {
        // Still published after the capture: the screen did not leave its
        // rest while it was read.
        if (PublishedSettledFrame(window) == published) {
          result.settled = true;
          return result;
        }
      }
    }
    // Tested after an attempt, so even a limit of zero gets one look at the window.
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // While nothing is published the loop takes no picture, so one is taken here for the caller to
  // inspect.
  if (result.picture.empty()) result.picture = CaptureClientArea(window);
  return result;
}

ClientPicture CaptureClientArea(HWND window) {
  RECT client{};
  if (!GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0) return {};
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  const int width = client.right, height = client.bottom;

  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ClientPicture picture;
  if (section && bits) {
    HGDIOBJ previous = SelectObject(memory, section);
    if (BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY)) {
      // GDI may batch the blit; it has to be finished before the bits are read directly.
      GdiFlush();
      const auto* source = static_cast<const std::uint32_t*>(bits);
      picture.width = width;
      picture.height = height;
      picture.pixels.resize(static_cast<std::size_t>(width) * height);
      std::transform(source, source + picture.pixels.size(), picture.pixels.begin(),
                     [](std::uint32_t p) { return p & 0xFFFFFF; });
    }
    // A bitmap can't be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(memory, previous);
  }
  if (section) DeleteObject(section);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return picture;
}
