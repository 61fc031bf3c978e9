#pragma once
// The program's icon file (host/windows/resources/app_icon.ico), built into
// the Linux host by embed_file.cmake.

#include <cstdint>
#include <span>

std::span<const std::uint8_t> AppIconData();
