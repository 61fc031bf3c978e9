#pragma once
// What a desktop needs to know of the host's top-level window before it is
// first mapped: its title (UTF-8 and for older window managers), its class
// (taskbar grouping, the desktop entry's StartupWMClass), the process that
// owns it, and its icon.

#include <X11/Xlib.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

constexpr const char kWindowTitle[] = "岚石AI助手";
constexpr const char kWindowClassName[] = "korvel_ai_hid_plugin";

// An .ico file's largest 32-bit picture as _NET_WM_ICON's cardinals: width,
// height, then the ARGB pixels row by row from the top; empty when the file
// holds no such picture.
std::vector<unsigned long> IconCardinals(std::span<const std::uint8_t> ico);

void SetWindowIdentity(Display* display, Window window);
