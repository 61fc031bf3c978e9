// relay_console as a black box, natively: it looks the address up through
// the real plugin, listens on port 22222 and, with --keys print, shows the
// key events of a barcode; closing its input or a stop signal ends it cleanly.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <plovren/event_loop.h>
#include <plovren/run_until_complete.h>
#include <plovren/socket.h>

#include "console_process.h"
#include "netns_lan.h"
#include "send_and_receive.h"

using namespace std::chrono_literals;

namespace {

using Stderr = ConsoleProcess::Stderr;

// relay_console with these arguments.
class RelayConsoleProcess : public ConsoleProcess {
 public:
  explicit RelayConsoleProcess(std::vector<std::string> args, Stderr errors = Stderr::separate)
      : ConsoleProcess(RELAY_CONSOLE_PATH, std::move(args), errors) {}
};

}  // namespace

TEST(RelayConsole, TypesABarcodeAsPrintedKeysAndExitsAtEndOfInput) {
  RelayConsoleProcess console({"--keys", "print"});
  ASSERT_TRUE(console.started());
  EXPECT_EQ(console.readLine(), "relay: stopped, address " + netnsLanAddress());
  const std::string running = console.readLine();
  ASSERT_EQ(running.rfind("relay: running on ", 0), 0u) << running;
  const std::string address = running.substr(18, running.rfind(':') - 18);
  // The namespace's own LAN (scripts/netns-run), never anything else.
  ASSERT_EQ(address, netnsLanAddress());

  EXPECT_EQ(sendAndReceive(address, R"({"type":"BARCODE","data":"90"})", 10s), R"({"code":0,"data":"SUCCESS"})");
  std::string keys;
  for (int i = 0; i < 6; ++i) {
    const auto line = console.readLine();
    // "<milliseconds> <key> <down|up>": keep the key and direction.
    keys += line.substr(line.find(' ') + 1) + ";";
  }
  EXPECT_EQ(keys, "VK_9 down;VK_9 up;VK_0 down;VK_0 up;VK_RETURN down;VK_RETURN up;");

  console.closeInput();
  EXPECT_EQ(console.readLine(), "relay: exited");
  EXPECT_EQ(console.wait(), 0);
}

namespace {

// Waits until the console listens and returns the address it looked up.
std::string waitUntilRunning(ConsoleProcess& console) {
  for (std::string line = console.readLine(); !line.empty(); line = console.readLine())
    if (line.rfind("relay: running on ", 0) == 0) return line.substr(18, line.rfind(':') - 18);
  return {};
}

// The keys of the printed key presses, one text per barcode ("1234" for
// the digits before an Enter), up to the exit line; other lines are kept.
struct Typed {
  std::vector<std::string> barcodes;
  std::vector<std::string> otherLines;
  bool exited = false;
};
Typed readUntilExit(ConsoleProcess& console, std::chrono::milliseconds limit) {
  Typed typed;
  std::string current;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    const auto line = console.readLine(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
    if (line.empty()) break;
    if (line == "relay: exited") {
      typed.exited = true;
      break;
    }
    // "<milliseconds> <key> down" for a press.
    const auto key = line.find(" VK_");
    if (key == std::string::npos || line.find(" down", key) == std::string::npos) {
      if (line.find(" up") == std::string::npos || key == std::string::npos) typed.otherLines.push_back(line);
      continue;
    }
    const auto name = line.substr(key + 4, line.find(' ', key + 1) - key - 4);
    if (name == "RETURN") {
      typed.barcodes.push_back(current);
      current.clear();
    } else {
      current += name;
    }
  }
  if (!current.empty()) typed.barcodes.push_back(current + " (no Enter)");
  return typed;
}

}  // namespace

// A stop signal in the middle of a barcode: the barcode is finished with its
// Enter, the one answered after it is typed too, and the program exits 0
// (under ASan: with no leak report, which would change the status).
TEST(RelayConsole, StopSignalWhileTypingFinishesWhatWasAnswered) {
  for (int stopSignal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(stopSignal));
    RelayConsoleProcess console({"--keys", "print"}, Stderr::withOutput);
    ASSERT_TRUE(console.started());
    const auto address = waitUntilRunning(console);
    ASSERT_EQ(address, netnsLanAddress());
    const std::string answerSuccess = R"({"code":0,"data":"SUCCESS"})";
    ASSERT_EQ(sendAndReceive(address, R"({"type":"BARCODE","data":"4006381333931"})", 10s), answerSuccess);
    ASSERT_EQ(sendAndReceive(address, R"({"type":"BARCODE","data":"42"})", 10s), answerSuccess);
    kill(console.pid(), stopSignal);
    const auto typed = readUntilExit(console, 10s);
    EXPECT_TRUE(typed.exited);
    EXPECT_EQ(typed.barcodes, (std::vector<std::string>{"4006381333931", "42"}));
    EXPECT_EQ(console.wait(), 0);
    for (const auto& line : typed.otherLines) ADD_FAILURE() << "unexpected line: " << line;
  }
}

// More waiting than the exit's drain time allows: what fits is typed whole,
// the rest is reported, and the exit comes within the bound.
TEST(RelayConsole, ExitDropsWhatTheDrainTimeCannotTypeAndSaysSo) {
  RelayConsoleProcess console({"--keys", "print"}, Stderr::withOutput);
  ASSERT_TRUE(console.started());
  const auto address = waitUntilRunning(console);
  ASSERT_EQ(address, netnsLanAddress());
  // 30 barcodes of 13 digits: about 8 s of typing.
  constexpr int barcodes = 30;
  for (int i = 0; i < barcodes; ++i)
    ASSERT_EQ(sendAndReceive(address, R"({"type":"BARCODE","data":"4006381333931"})", 10s),
              R"({"code":0,"data":"SUCCESS"})");
  const auto signalled = std::chrono::steady_clock::now();
  kill(console.pid(), SIGTERM);
  const auto typed = readUntilExit(console, 10s);
  const auto took = std::chrono::steady_clock::now() - signalled;
  EXPECT_TRUE(typed.exited);
  EXPECT_EQ(console.wait(), 0);
  // The drain time, the barcode that was typing when it ran out, and margin
  // for a loaded machine.
  EXPECT_LT(took, 5s);
  ASSERT_FALSE(typed.barcodes.empty());
  EXPECT_LT(typed.barcodes.size(), static_cast<std::size_t>(barcodes));
  for (const auto& barcode : typed.barcodes) EXPECT_EQ(barcode, "4006381333931");
  const auto dropped = barcodes - static_cast<int>(typed.barcodes.size());
  ASSERT_EQ(typed.otherLines.size(), 1u) << testing::PrintToString(typed.otherLines);
  EXPECT_EQ(
      typed.otherLines[0].rfind("relay: " + std::to_string(dropped) + " barcode(s) answered SUCCESS were not typed", 0),
      0u)
      << typed.otherLines[0];
}

// Every stop races: the watcher that asks for it, the platform thread that
// ends its run and main, which then tears everything down, run side by side.
// Whichever way the stop comes and however the threads are scheduled, the
// last line is the exit line and the status 0 (not a crash after it).
TEST(RelayConsole, EveryStopBySignalOrEndOfInputExitsZero) {
  constexpr int kRounds = 20;
  struct Way {
    const char* name;
    std::function<void(ConsoleProcess&)> stop;
  } ways[] = {
      {"SIGTERM", [](ConsoleProcess& console) { kill(console.pid(), SIGTERM); }},
      {"end of input", [](ConsoleProcess& console) { console.closeInput(); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    int clean = 0;
    std::string failures;
    for (int round = 0; round < kRounds; ++round) {
      RelayConsoleProcess console({"--keys", "print"}, Stderr::withOutput);
      ASSERT_TRUE(console.started());
      ASSERT_FALSE(waitUntilRunning(console).empty()) << "round " << round;
      way.stop(console);
      std::string last;
      for (auto line = console.readLine(); !line.empty(); line = console.readLine()) last = line;
      const int status = console.wait();
      if (status == 0 && last == "relay: exited")
        ++clean;
      else
        failures += "\n  round " + std::to_string(round) + ": status " + std::to_string(status) + ", last line \"" +
                    last + "\"";
    }
    EXPECT_EQ(clean, kRounds) << clean << " of " << kRounds << " stops were clean" << failures;
  }
}
