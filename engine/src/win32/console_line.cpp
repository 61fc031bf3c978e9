#include "plovren/console_line.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace plovren {

namespace {

constexpr std::size_t longestLine = 512;

std::mutex writeMutex;

}  // namespace

// FIXME: Windows offers no documented way to ask a pipe whether a write
// would wait (the write quota is only in the native API), so here a line is
// written at once through the C runtime's standard error, as the program
// always did: a pipe nobody reads can still hold the writer up. A GUI
// program started normally has no standard error at all, and the relay's
// reports of bad input are bounded per connection, which keeps what is
// written small.
bool write_console_line(std::string_view line) noexcept {
  try {
    std::string text(line.substr(0, longestLine - 1));
    text.push_back('\n');
    std::lock_guard lock(writeMutex);
    const bool written = std::fwrite(text.data(), 1, text.size(), stderr) == text.size();
    std::fflush(stderr);
    return written;
  } catch (...) {
    return false;
  }
}

}  // namespace plovren
