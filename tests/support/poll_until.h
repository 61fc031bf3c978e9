#pragma once
// For what another process does, which sends this one no event: its windows,
// its listener, its output. Looked at every 20 ms until the condition holds
// or the deadline passes; says which.

#include <chrono>
#include <thread>

template <typename Ready>
bool pollUntil(Ready ready, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!ready()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}
