#include "plovren_toolkit/console_output.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/stdout_sinks.h>

namespace plovren {

ConsoleOutput::ConsoleOutput() {
  // Not registered with spdlog's global registry: every ConsoleOutput is its
  // own, so that a replaced log object leaves nothing behind.
  sink_ = std::make_shared<spdlog::logger>("console", std::make_shared<spdlog::sinks::stdout_sink_mt>());
  sink_->set_pattern("%v");  // the printer has already laid the line out
  sink_->set_level(spdlog::level::trace);
  sink_->flush_on(spdlog::level::trace);
}

ConsoleOutput::~ConsoleOutput() = default;

void ConsoleOutput::write(const std::vector<std::string>& lines) {
  for (const auto& line : lines) sink_->info("{}", line);
}

}  // namespace plovren
