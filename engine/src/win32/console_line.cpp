#include "plovren/console_line.h"

#include <windows.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace plovren {

namespace {

constexpr std::size_t longestLine = 512;
// Lines waiting for the writer; past this they are dropped and counted.
constexpr std::size_t queueBound = 256;

// Windows has no way to ask a pipe whether a write would wait, so the lines
// are written by a thread of their own, which alone may wait on the stream.
// It lives in the engine library, which stays loaded until the process
// ends, and is never joined: the process ends it wherever it waits.
struct Writer {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::string> lines;
  std::size_t dropped = 0;

  void run() {
    for (;;) {
      std::string text;
      {
        std::unique_lock lock(mutex);
        wake.wait(lock, [this] { return !lines.empty(); });
        text = std::move(lines.front());
        lines.pop_front();
      }
      DWORD written = 0;
      const HANDLE stream = GetStdHandle(STD_ERROR_HANDLE);
      if (stream != nullptr && stream != INVALID_HANDLE_VALUE)
        WriteFile(stream, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
  }
};

Writer& writer() {
  // Never destroyed: the thread may still wait in a write at exit.
  static Writer* const instance = [] {
    auto* created = new Writer;
    std::thread([created] { created->run(); }).detach();
    return created;
  }();
  return *instance;
}

}  // namespace

bool write_console_line(std::string_view line) noexcept {
  try {
    Writer& out = writer();
    std::string text;
    {
      std::lock_guard lock(out.mutex);
      if (out.lines.size() >= queueBound) {
        ++out.dropped;
        return false;
      }
      if (out.dropped != 0)
        text = std::to_string(out.dropped) + " console line(s) were dropped: standard error was not being read\n";
      out.dropped = 0;
      text.append(line.substr(0, longestLine - 1 - text.size()));
      text.push_back('\n');
      out.lines.push_back(std::move(text));
    }
    out.wake.notify_one();
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace plovren
