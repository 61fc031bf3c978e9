#pragma once
// UTF-8 to code points; malformed bytes become U+FFFD, one per byte.

#include <string>
#include <string_view>

namespace plovren::render {

std::u32string decode_utf8(std::string_view text);

}  // namespace plovren::render
