/*
 * Publishes the window's title, class, owning process and icon as X properties. The icon path
 * parses the .ico bytes by hand, checks each directory entry before touching its pixels, and keeps
 * the largest usable picture in the layout the property wants. No failure is reported to the
 * caller: a missing icon or host name just leaves its property unset.
 */
#include "window_identity.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "app_icon_data.h"

namespace {

// Reads little-endian without a bounds check, so callers first make sure that four bytes follow
// at. Each byte is widened before the shift because 0x80 << 24 would overflow an int.
std::uint32_t Read32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

std::uint16_t Read16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

void SetUtf8Property(Display* display, Window window, const char* name, const std::string& text) {
  XChangeProperty(display, window, XInternAtom(display, name, False), XInternAtom(display, "UTF8_STRING", False), 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
}

}  // namespace

std::vector<unsigned long> IconCardinals(std::span<const std::uint8_t> ico) {
  // ICONDIR (6 bytes), then one 16-byte ICONDIRENTRY per picture; each
  // picture is a BITMAPINFOHEADER and bottom-up pixels (with the AND mask
  // after them), or a PNG, which this does not read.
  if (ico.size() < 6 || Read16(ico, 0) != 0 || Read16(ico, 2) != 1) return {};
  const std::size_t count = Read16(ico, 4);
  std::vector<unsigned long> best;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = 6 + 16 * i;
    if (entry + 16 > ico.size()) return best;
    const std::size_t size = Read32(ico, entry + 8), offset = Read32(ico, entry + 12);
    // Testing offset first keeps the subtraction from wrapping; the 40-byte minimum covers the
    // header fields read below.
    if (offset > ico.size() || size > ico.size() - offset || size < 40) continue;
    const auto picture = ico.subspan(offset, size);
    const std::uint32_t header_size = Read32(picture, 0);
    const auto width = static_cast<std::int32_t>(Read32(picture, 4));
    const auto height = static_cast<std::int32_t>(Read32(picture, 8)) / 2;  // XOR and AND rows
    const std::uint16_t bits = Read16(picture, 14);
    const std::uint32_t compression = Read32(picture, 16);
    if (header_size < 40 || bits != 32 || compression != 0 || width <= 0 || height <= 0 || width > 1024 ||
        height > 1024)
      continue;
    // Rows of 32-bit pixels need no padding: a 16 x 16 picture takes 64 * 16 = 1024 bytes, so with
    // a 40-byte header its size must be at least 1064. The mask is not counted, since it is not
    // read.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    if (header_size + row * static_cast<std::size_t>(height) > size) continue;
    // The kept picture's area comes from its own first two elements; on a tie the earlier entry
    // stays.
    if (best.size() >= 2 && best[0] * best[1] >= static_cast<unsigned long>(width) * static_cast<unsigned long>(height))
      continue;
    best.assign({static_cast<unsigned long>(width), static_cast<unsigned long>(height)});
    // The file stores the bottom row first, so counting y down emits the top row first.
    for (std::int32_t y = height - 1; y >= 0; --y)
      for (std::int32_t x = 0; x < width; ++x)
        // Little-endian BGRA is 0xAARRGGBB as a 32-bit number: ARGB already.
        best.push_back(
            Read32(picture, header_size + static_cast<std::size_t>(y) * row + static_cast<std::size_t>(x) * 4));
  }
  return best;
}

void SetWindowIdentity(Display* display, Window window) {
  const std::string title = kWindowTitle;
  SetUtf8Property(display, window, "_NET_WM_NAME", title);
  SetUtf8Property(display, window, "_NET_WM_ICON_NAME", title);
  // WM_NAME for window managers without EWMH: COMPOUND_TEXT as ICCCM asks,
  // or UTF8_STRING when it cannot be converted.
  char* text = const_cast<char*>(title.c_str());
  XTextProperty property{};
  if (Xutf8TextListToTextProperty(display, &text, 1, XCompoundTextStyle, &property) == Success) {
    XSetWMName(display, window, &property);
    XSetWMIconName(display, window, &property);
    XFree(property.value);
  } else {
    SetUtf8Property(display, window, "WM_NAME", title);
  }

  XClassHint class_hint{const_cast<char*>(kWindowClassName), const_cast<char*>(kWindowClassName)};
  XSetClassHint(display, window, &class_hint);

  // _NET_WM_PID means something only with the machine it is a process of.
  char host[HOST_NAME_MAX + 1] = {};
  // One byte is held back so that the zeroed array still ends the string if the name is cut short.
  if (gethostname(host, sizeof host - 1) == 0)
    XChangeProperty(display, window, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(host), static_cast<int>(std::strlen(host)));
  // Xlib takes format 32 data as an array of long, eight bytes each on 64-bit Linux, so the pid is
  // widened; passing a 32-bit variable would make it read past the end.
  const unsigned long pid = static_cast<unsigned long>(getpid());
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);

  const std::vector<unsigned long> icon = IconCardinals(AppIconData());
  if (!icon.empty())
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(icon.data()), static_cast<int>(icon.size()));
}
