#pragma once
// Writes log lines to standard output, one text line each, flushed at once so
// that the lines appear in order with the program's other console output.

#include <memory>

#include "plovren_toolkit/log_output.h"

namespace spdlog {
class logger;
}

namespace plovren {

class ConsoleOutput : public LogOutput {
 public:
  ConsoleOutput();
  ~ConsoleOutput() override;
  void write(const std::vector<std::string>& lines) override;

 private:
  std::shared_ptr<spdlog::logger> sink_;
};

}  // namespace plovren
