#pragma once
// Where a logger's printed lines go.

#include <string>
#include <vector>

namespace plovren {

class LogOutput {
 public:
  virtual ~LogOutput() = default;
  // Writes each line as one line of text.
  virtual void write(const std::vector<std::string>& lines) = 0;
};

}  // namespace plovren
