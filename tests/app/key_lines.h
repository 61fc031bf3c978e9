#pragma once
// The key events the printing keyboard wrote ("<ms> VK_1 down" lines),
// without their times, in order: "VK_1 down", "VK_1 up", ... Other lines of
// the output (page traces and the like) are skipped.

#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::string> keyEvents(const std::string& output) {
  std::vector<std::string> events;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    double ms = 0;
    std::string key, direction, rest;
    if (!(fields >> ms >> key >> direction) || (fields >> rest)) continue;
    if (key.rfind("VK_", 0) != 0 || (direction != "down" && direction != "up")) continue;
    events.push_back(key + " " + direction);
  }
  return events;
}

// The events that typing `digits` and Enter gives.
inline std::vector<std::string> typedEvents(const std::string& digits) {
  std::vector<std::string> events;
  for (char digit : digits) {
    events.push_back(std::string("VK_") + digit + " down");
    events.push_back(std::string("VK_") + digit + " up");
  }
  events.push_back("VK_RETURN down");
  events.push_back("VK_RETURN up");
  return events;
}
