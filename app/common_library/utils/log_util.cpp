/*
 * Filters and lays out diagnostics: d, i, w and e go through write(), which drops the message
 * while debug is off or no logger exists and otherwise hands it to the logger. MLog::init() makes
 * that logger with a CustomPrinter, whose print() turns one event into console lines.
 */
#include "common_library/utils/log_util.h"

#include <ctime>
#include <sstream>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include "plovren_toolkit/console_output.h"
#include "plovren_toolkit/development_filter.h"

namespace {

void append_indented(std::vector<std::string>& lines, const std::string& text) {
  std::istringstream in(text);
  // An error of two lines gives two entries, each with its own indent.
  for (std::string line; std::getline(in, line);) lines.push_back("  " + line);
}

void write(plovren::LogLevel level, std::string_view message, std::string_view error = {}) {
  // Checked first, so that a switched-off log does not even build the event.
  if (!MLog::debug || !MLog::logger) return;
  MLog::logger->log(level, message, error);
}

}  // namespace

// With both flags on, a message of the two lines a and b logged at 14:03:07.045 gives "[level]
// 14:03:07.045 a" and then "b": the head stands on the first line only.
std::vector<std::string> CustomPrinter::print(const plovren::LogEvent& event) const {
  std::string head;
  if (printLevel_) head += fmt::format("[{}] ", plovren::log_level_name(event.level));
  if (printTime_) {
    auto since_epoch = event.time.time_since_epoch();
    // Keeps only the part below one second, since %S prints whole seconds here; {:03} then pads 45
    // to 045.
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count() % 1000;
    std::time_t seconds = std::chrono::system_clock::to_time_t(event.time);
    head += fmt::format("{:%H:%M:%S}.{:03} ", fmt::localtime(seconds), millis);
  }
  std::vector<std::string> lines;
  std::istringstream in(event.message);
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    lines.push_back(first ? head + line : line);
    first = false;
  }
  if (first) lines.push_back(head);  // an empty message still makes one line
  if (!event.error.empty()) append_indented(lines, event.error);
  if (!event.stack_trace.empty()) append_indented(lines, event.stack_trace);
  return lines;
}

// Until this has run, logger is null and write() drops every message; a later call replaces the
// logger and switches debug off again.
void MLog::init() {
  debug = false;
  auto printer = std::make_unique<CustomPrinter>(true, true);
  logger = std::make_shared<plovren::Logger>(std::make_unique<plovren::DevelopmentFilter>(), std::move(printer),
                                             std::make_unique<plovren::ConsoleOutput>(), plovren::LogLevel::trace,
                                             /*active=*/true);
}

void MLog::d(std::string_view message) { write(plovren::LogLevel::debug, message); }
void MLog::i(std::string_view message) { write(plovren::LogLevel::info, message); }
void MLog::w(std::string_view message) { write(plovren::LogLevel::warning, message); }
void MLog::e(std::string_view message, std::string_view error) { write(plovren::LogLevel::error, message, error); }
