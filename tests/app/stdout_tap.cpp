/*
 * Replaces descriptor 1 with a pipe; a thread passes each chunk on to the original output, then
 * adds it to the text under the mutex. Waiters search again after each chunk. Destruction restores
 * the descriptor before joining the thread.
 */
#include "stdout_tap.h"

#include <unistd.h>

#include <cstdio>

StdoutTap::StdoutTap() {
  // Text buffered before the tap goes to the original output, not the pipe.
  std::fflush(stdout);
  int ends[2];
  if (pipe(ends) != 0) return;
  original_ = dup(STDOUT_FILENO);
  if (original_ < 0 || dup2(ends[1], STDOUT_FILENO) < 0) {
    close(ends[0]);
    close(ends[1]);
    return;
  }
  // Left open, this extra write end would keep read() from ever reporting the end, and the join
  // would hang.
  close(ends[1]);
  reader_ = std::thread([this, from = ends[0]] { copy(from); });
}

StdoutTap::~StdoutTap() {
  if (!active()) return;
  std::fflush(stdout);
  // Putting the original back closes the last write end: the reader sees the end.
  dup2(original_, STDOUT_FILENO);
  reader_.join();
  close(original_);
}

void StdoutTap::copy(int from) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(from, buffer, sizeof buffer);
    if (n <= 0) break;
    for (ssize_t written = 0; written < n;) {
      const ssize_t w = write(original_, buffer + written, static_cast<size_t>(n - written));
      if (w <= 0) break;
      written += w;
    }
    std::lock_guard lock(mutex_);
    text_.append(buffer, static_cast<std::size_t>(n));
    grown_.notify_all();
  }
  close(from);
}

bool StdoutTap::wait_for(std::string_view needle, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  // Searching the whole text also finds a needle split across two reads.
  return grown_.wait_for(lock, limit, [&] { return text_.find(needle) != std::string::npos; });
}

std::string StdoutTap::text() const {
  std::lock_guard lock(mutex_);
  return text_;
}
