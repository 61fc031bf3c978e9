#include "text_line_breaker.h"

#include <algorithm>
#include <string_view>

namespace plovren::render {

namespace {

bool is_space(char32_t c) { return c == U' ' || c == U'\t' || c == U'\u3000'; }

// Ideographs, kana, hangul and the full-width forms: scripts written without
// spaces, where a line may end after any character.
bool is_cjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Punctuation that must not begin a line, and that must not end one.
bool closes(char32_t c) {
  static constexpr std::u32string_view set = U"，。、：；！？）」』】》〉”’…,.:;!?)]}%";
  return set.find(c) != std::u32string_view::npos;
}
bool opens(char32_t c) {
  static constexpr std::u32string_view set = U"（「『【《〈“‘([{";
  return set.find(c) != std::u32string_view::npos;
}

}  // namespace

bool can_break_between(char32_t a, char32_t b) {
  if (closes(b) || opens(a)) return false;
  if (is_space(a) && !is_space(b)) return true;
  return is_cjk(a) || is_cjk(b);
}

std::vector<TextLine> break_lines(const std::vector<ShapedChar>& chars, float limit, int max_lines,
                                  float ellipsis_width) {
  std::vector<TextLine> lines;
  const std::size_t n = chars.size();
  auto width_of = [&](std::size_t begin, std::size_t end) {
    float w = 0;
    for (std::size_t i = begin; i < end; ++i) w += chars[i].advance;
    return w;
  };
  // Trailing spaces take no room at the end of a line.
  auto trim_end = [&](std::size_t begin, std::size_t end) {
    while (end > begin && is_space(chars[end - 1].code_point)) --end;
    return end;
  };

  std::size_t start = 0;
  while (start < n) {
    if (max_lines > 0 && static_cast<int>(lines.size()) == max_lines) break;
    // Find where this line ends: `end` is the first char not on it and
    // `next` where the following line starts.
    std::size_t end = start, next = start, last_break = start;
    float x = 0;
    bool forced = false;
    for (std::size_t i = start; i < n; ++i) {
      char32_t c = chars[i].code_point;
      if (c == U'\n') {
        end = i;
        next = i + 1;
        forced = true;
        break;
      }
      if (i > start && can_break_between(chars[i - 1].code_point, c)) last_break = i;
      x += chars[i].advance;
      if (limit > 0 && x > limit && !is_space(c) && i > start) {
        end = last_break > start ? last_break : i;
        next = end;
        break;
      }
      end = next = i + 1;
    }
    TextLine line{start, trim_end(start, end), 0, false};
    line.width = width_of(line.begin, line.end);
    lines.push_back(line);
    // Spaces where a line was wrapped are swallowed by the break.
    while (!forced && next < n && is_space(chars[next].code_point)) ++next;
    start = next;
    if (forced && start == n) {
      // A text ending in '\n' has an empty last line.
      if (max_lines <= 0 || static_cast<int>(lines.size()) < max_lines) lines.push_back({n, n, 0, false});
      break;
    }
  }

  if (start < n && !lines.empty()) {
    // Cut: the last line keeps what fits beside the ellipsis.
    TextLine& last = lines.back();
    std::size_t end = last.end;
    if (limit > 0) {
      float room = limit - ellipsis_width;
      while (end > last.begin && width_of(last.begin, end) > room) --end;
    }
    last.end = trim_end(last.begin, end);
    last.ellipsis = true;
    last.width = width_of(last.begin, last.end) + ellipsis_width;
  }
  return lines;
}

}  // namespace plovren::render
