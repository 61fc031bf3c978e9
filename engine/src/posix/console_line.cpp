#include "plovren/console_line.h"

#include <poll.h>
#include <unistd.h>

#include <cstddef>
#include <mutex>
#include <string>

namespace plovren {

namespace {

// POSIX promises at least this much for a write to a pipe that is not split
// and, once poll() says the pipe is writable, does not wait.
constexpr std::size_t longestWrite = 512;

std::mutex writeMutex;
std::size_t dropped = 0;  // guarded by writeMutex

}  // namespace

bool write_console_line(std::string_view line) noexcept {
  try {
    std::lock_guard lock(writeMutex);
    // A stream that cannot take bytes now (a full pipe nobody reads, a
    // stalled terminal) gets none: the line is counted instead.
    pollfd stream{STDERR_FILENO, POLLOUT, 0};
    if (::poll(&stream, 1, 0) != 1 || (stream.revents & POLLOUT) == 0) {
      ++dropped;
      return false;
    }
    std::string text;
    if (dropped != 0)
      text = std::to_string(dropped) + " console line(s) were dropped: standard error was not being read\n";
    text.append(line.substr(0, longestWrite - 1 - text.size()));
    text.push_back('\n');
    if (::write(STDERR_FILENO, text.data(), text.size()) <= 0) {
      ++dropped;
      return false;
    }
    dropped = 0;
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace plovren
