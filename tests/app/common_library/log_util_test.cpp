/*
 * Checks how MLog builds its logger, when its entry points write to standard output, and how
 * CustomPrinter lays out an event. Output has to pass two gates: the static MLog::debug switch and
 * the DevelopmentFilter, which depends on the build. Tests that expect silence are meaningful only
 * because another one sends a line through the same kind of console output with a filter that
 * passes everything. MLog's state is static and shared between the tests.
 */
#include "common_library/utils/log_util.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "plovren_toolkit/console_output.h"
#include "plovren_toolkit/development_filter.h"

using plovren::LogEvent;
using plovren::LogLevel;

namespace {

// Passes everything: proves that the console output really reaches the
// captured stream, so an empty capture elsewhere means "nothing written".
struct PassAll : plovren::LogFilter {
  bool should_log(const LogEvent&, LogLevel) const override { return true; }
};

// The lines that MLog's entry points produce. The console output is built
// after the capture has started, because on Windows it keeps the stream's
// handle from its construction.
std::string capture_entry_points(bool debug) {
  testing::internal::CaptureStdout();
  MLog::init();
  // Has to come after init(), which turns the switch off; set earlier, the value would be lost and
  // the capture would be empty in every build.
  MLog::debug = debug;
  MLog::d("trace d 1");
  MLog::i("trace i 2");
  MLog::w("trace w 3");
  MLog::e("trace e 4", "the error");
  // The switch is static, so it is put back to off for whatever test runs next.
  MLog::debug = false;
  return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(MLog, InitBuildsTheConfiguredLogObject) {
  // Turned on first so that the check after init() shows that init() itself clears it.
  MLog::debug = true;
  MLog::init();
  EXPECT_FALSE(MLog::debug);
  // Holds on to the first logger, for comparison with the one from the second init().
  auto first = MLog::logger;
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->active());
  EXPECT_EQ(first->level(), LogLevel::trace);
  EXPECT_TRUE(dynamic_cast<const plovren::DevelopmentFilter*>(&first->filter()));
  EXPECT_TRUE(dynamic_cast<const plovren::ConsoleOutput*>(&first->output()));
  auto* printer = dynamic_cast<const CustomPrinter*>(&first->printer());
  ASSERT_TRUE(printer);
  EXPECT_TRUE(printer->printLevel());
  EXPECT_TRUE(printer->printTime());

  MLog::debug = true;
  MLog::init();
  EXPECT_FALSE(MLog::debug);
  ASSERT_TRUE(MLog::logger);
  EXPECT_NE(MLog::logger, first) << "a second init builds a new log object";
  EXPECT_EQ(MLog::logger->level(), LogLevel::trace);
  EXPECT_TRUE(dynamic_cast<const CustomPrinter*>(&MLog::logger->printer()));
}

TEST(MLog, WritesNothingWithDiagnosticsOff) { EXPECT_EQ(capture_entry_points(false), ""); }

TEST(MLog, TheFilterHoldsEverythingBackOutsideDevelopmentBuilds) {
  // Even with the switch forced on, a release build stays silent.
  std::string out = capture_entry_points(true);
  if (plovren::DevelopmentFilter::development_build()) {
    EXPECT_NE(out.find("trace d 1"), std::string::npos) << out;
    EXPECT_NE(out.find("trace e 4"), std::string::npos) << out;
    EXPECT_NE(out.find("the error"), std::string::npos) << out;
  } else {
    EXPECT_EQ(out, "");
  }
}

TEST(MLog, ConsoleOutputReachesStandardOutput) {
  testing::internal::CaptureStdout();
  {
    // Built inside the capture, and destroyed at the end of the block before the captured text is
    // fetched.
    plovren::Logger logger(std::make_unique<PassAll>(), std::make_unique<CustomPrinter>(false, false),
                           std::make_unique<plovren::ConsoleOutput>());
    logger.log(LogLevel::info, "visible line");
    // Being inactive must win even over a filter that accepts every event.
    logger.set_active(false);
    logger.log(LogLevel::info, "dropped while inactive");
  }
  std::string out = testing::internal::GetCapturedStdout();
  // Compares just the 12 characters of the message, so the line ending is left open.
  EXPECT_EQ(out.substr(0, 12), "visible line");
  EXPECT_EQ(out.find("dropped"), std::string::npos);
}

TEST(CustomPrinter, Layout) {
  LogEvent event;
  event.level = LogLevel::warning;
  event.message = "first\nsecond";
  event.error = "boom";
  event.stack_trace = "#0 here\n#1 there";
  // The time is arbitrary, so the patterns below check the form of the clock text and not its
  // value.
  event.time = std::chrono::system_clock::now();
  struct Case {
    bool level, time;
    const char* first_line;  // a regular expression
  } cases[] = {
      {false, false, "first"},
      {true, false, R"(\[warning\] first)"},
      {false, true, R"(\d\d:\d\d:\d\d\.\d\d\d first)"},
      {true, true, R"(\[warning\] \d\d:\d\d:\d\d\.\d\d\d first)"},
  };
  for (const auto& c : cases) {
    auto lines = CustomPrinter(c.level, c.time).print(event);
    // Two message lines, one error line and two stack lines make five. The prefix goes on the
    // first line only, and error and stack lines are indented by two spaces.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(c.first_line))) << lines[0];
    EXPECT_EQ(lines[1], "second");
    EXPECT_EQ(lines[2], "  boom");
    EXPECT_EQ(lines[3], "  #0 here");
    EXPECT_EQ(lines[4], "  #1 there");
  }
}
