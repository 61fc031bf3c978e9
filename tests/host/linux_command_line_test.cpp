// The Linux host's command line: its own option `--keys print|system` in
// both spellings, the application's arguments passed on as they are, and a
// command line it cannot take refused with 2 and the usage line before any
// window or listener is opened. With `--keys print` in either spelling the
// barcode's keys are printed on standard output instead of typed.

// gtest first: Xlib's macros (None, Bool) would break its headers.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "host_arguments.h"
#include "host_process.h"
#include "poll_until.h"
#include "loopback_client.h"
#include "netns_lan.h"

using namespace std::chrono_literals;
using Texts = std::vector<std::string>;

namespace {

constexpr std::uint16_t kPort = 22222;

TEST(LinuxHostArguments, OwnOptionInBothSpellingsOthersPassedOnUnknownRefused) {
  struct Case {
    Texts given;
    Texts passed_on;
    bool refused;
  };
  const Case cases[] = {
      {{}, {}, false},
      {{"--keys", "print"}, {"--keys=print"}, false},
      {{"--keys=print"}, {"--keys=print"}, false},
      {{"--keys", "system"}, {"--keys=system"}, false},
      {{"scan", "--keys=print", "-v"}, {"scan", "--keys=print", "-v"}, false},
      {{"--keys=print", "--", "--other", "x"}, {"--keys=print", "--other", "x"}, false},
      {{"--kyes=print"}, {}, true},
      {{"--help"}, {}, true},
      {{"--keys"}, {}, true},
      {{"--keys", "typed"}, {}, true},
      {{"--keys="}, {}, true},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const auto& text : c.given) line += "[" + text + "]";
    SCOPED_TRACE(line);
    const HostArguments parsed = ParseHostArguments(c.given);
    EXPECT_EQ(!parsed.error.empty(), c.refused) << parsed.error;
    if (!c.refused) {
      EXPECT_EQ(parsed.entry_arguments, c.passed_on);
    }
  }
}

TEST(LinuxHostCommandLine, UnknownOptionEndsWithTwoAndTheUsageLine) {
  for (const Texts& given : {Texts{"--kyes=print"}, Texts{"--keys"}, Texts{"--keys", "typed"}}) {
    SCOPED_TRACE(given.front());
    HostProcess host(HOST_PATH, given);
    ASSERT_TRUE(host.started());
    EXPECT_EQ(host.waitForExit(20s), 2);
    EXPECT_TRUE(host.errors().ends_with(kHostUsage)) << host.errors();
    EXPECT_EQ(host.output(), "");
  }
}

TEST(LinuxHostCommandLine, KeysPrintInBothSpellingsPrintsTheBarcode) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "DISPLAY is not set: no X server for the host";
  for (const Texts& given : {Texts{"--keys", "print"}, Texts{"--keys=print"}}) {
    SCOPED_TRACE(given.size() == 2 ? "two arguments" : "one argument");
    HostProcess host(HOST_PATH, given);
    ASSERT_TRUE(host.started());
    ASSERT_TRUE(pollUntil([&] { return relayAnswers(netnsLanAddress(), kPort, "127.0.0.3"); }, 30s))
        << "the host never listened on " << netnsLanAddress() << ":" << kPort << "; its errors: " << host.errors();
    std::optional<LoopbackClient> client = LoopbackClient::connectTo(netnsLanAddress(), kPort);
    ASSERT_TRUE(client);
    ASSERT_TRUE(client->send(R"({"type":"BARCODE","data":"90"})"));
    EXPECT_EQ(client->nextAnswer(10s), R"({"code":0,"data":"SUCCESS"})");
    // The answer is written after the first key; the last one follows.
    EXPECT_TRUE(pollUntil([&] { return host.output().find("VK_RETURN up\n") != std::string::npos; }, 10s))
        << "standard output: [" << host.output() << "]";
    const std::string output = host.output();
    EXPECT_LT(output.find(" VK_9 down\n"), output.find(" VK_0 down\n")) << output;
    ASSERT_TRUE(host.signal(SIGTERM));
    EXPECT_EQ(host.waitForExit(20s), 0) << host.errors();
  }
}

}  // namespace
