// The packaged program under Wine types barcodes exactly into an edit control
// of another process, on the keyboard layout that Wine took from the X keymap
// (type_on_x_layouts.sh runs this once per layout, with X_LAYOUT naming it),
// with Caps Lock off and then toggled while the target is in front. On the us
// layout the key events are those of a plain keyboard: one press and one
// release of each digit's key; on us, fr and de the edit control reads each
// key's own scan code in lParam.

#ifdef _WIN32

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <plovren/event_loop.h>
#include <plovren/run_until_complete.h>
#include <plovren/socket.h>

#include "piped_child.h"
#include "send_and_receive.h"
#include "netns_lan.h"

using namespace std::chrono_literals;

namespace {

// What a plain keyboard sends for the digits and Enter: "+3N -3N" each.
std::string plainKeys(const std::string& digits) {
  std::string keys;
  for (char digit : digits) keys += std::string("+3") + digit + " -3" + digit + " ";
  return keys + "+0D -0D";
}

// Caps Lock events, a press where `presses` is true, in one call: from
// this process while the sink's window is in front, as the user would
// press it while working in another program.
void capsLock(const std::vector<bool>& presses) {
  std::vector<INPUT> events;
  for (bool press : presses) {
    INPUT event{};
    event.type = INPUT_KEYBOARD;
    event.ki.wVk = VK_CAPITAL;
    event.ki.dwFlags = press ? 0 : KEYEVENTF_KEYUP;
    events.push_back(event);
  }
  SendInput(static_cast<UINT>(events.size()), events.data(), sizeof(INPUT));
}

// Caps Lock pressed before the barcodes, the toggle it leaves, the barcodes.
struct Round {
  const char* how;
  std::vector<bool> capsEvents;
  bool capsOn;
  std::vector<std::string> barcodes;
};

// The scan codes a keyboard gives the digits' and Enter's presses, "3N:SS"
// each. On us and de: the top row's keys (1…9 are 02…0A, 0 is 0B) and Enter
// 1C, as on a PC keyboard. On fr, Wine's own keyboard map does not match the
// X keys of 2, 7, 9 and 0 (é, è, ç, à unshifted) with its French table and
// gives those keys scan codes of its own (60 and up), which a real press of
// them gives too: there the scan code is the one the layout has for the
// key, read here as the target's thread would.
std::string expectedScans(const std::string& layout, const std::string& digits) {
  std::string scans;
  for (char digit : digits) {
    unsigned scan = digit == '0' ? 0x0B : 0x01 + static_cast<unsigned>(digit - '0');
    if (layout == "fr") scan = MapVirtualKeyExW(static_cast<UINT>(digit), MAPVK_VK_TO_VSC, GetKeyboardLayout(0));
    char text[16];
    std::snprintf(text, sizeof text, "3%c:%02X ", digit, scan);
    scans += text;
  }
  return scans + "0D:1C";
}

}  // namespace

TEST(KeyboardLayoutsUnderWine, ThePackagedProgramTypesTheDigitsExactlyWhateverCapsLock) {
  const char* layoutName = std::getenv("X_LAYOUT");
  const std::string layout = layoutName ? layoutName : "us";
  if (GetFileAttributesW(besideThisProgram(L"data\\app.so").c_str()) == INVALID_FILE_ATTRIBUTES)
    GTEST_SKIP() << "data\\app.so is not built";
  PipedChild host(besideThisProgram(L"korvel_ai_hid_plugin.exe"));
  ASSERT_TRUE(host.started());
  // In the test's own network namespace it listens on that namespace's LAN.
  ASSERT_TRUE(waitForListener(netnsLanAddress(), 60s)) << "the service screen never started the relay";

  // The relay's thread reads no key messages while the sink is in front:
  // each toggle is followed as it happens, a press held with repeats
  // flipping it once.
  const Round rounds[] = {
      {"Caps Lock off", {}, false, {"4006381333931", "1234567890"}},
      {"Caps Lock on", {true, false}, true, {"4006381333931", "1234567890"}},
      {"Caps Lock pressed twice, still on", {true, false, true, false}, true, {"1234567890"}},
      {"Caps Lock held with repeats, off", {true, true, true, false}, false, {"1234567890"}},
      {"Caps Lock pressed again, on", {true, false}, true, {"1234567890"}},
  };
  PipedChild sink(besideThisProgram(L"key_record_sink.exe"), L"7");
  ASSERT_TRUE(sink.started());
  ASSERT_EQ(sink.readLine(60s), "ready");
  for (const Round& round : rounds) {
    capsLock(round.capsEvents);
    for (const std::string& barcode : round.barcodes) {
      SCOPED_TRACE(layout + ", " + round.how + ", " + barcode);
      EXPECT_EQ(sendAndReceive(netnsLanAddress(), R"({"type":"BARCODE","data":")" + barcode + R"("})", 20s),
                R"({"code":0,"data":"SUCCESS"})");
      EXPECT_EQ(sink.readLine(), "text: " + barcode);
      const std::string keys = sink.readLine();
      if (layout == "us") {
        EXPECT_EQ(keys, "keys: " + plainKeys(barcode));
      }
      EXPECT_EQ(sink.readLine(), round.capsOn ? "caps: on" : "caps: off");
      const std::string scans = sink.readLine();
      if (layout == "us" || layout == "fr" || layout == "de") {
        EXPECT_EQ(scans, "scans: " + expectedScans(layout, barcode));
        EXPECT_EQ(scans.find(":00"), std::string::npos) << "a key without its scan code";
      }
      std::printf("%s\n", scans.c_str());
      std::printf("%s, %s: %s\n", layout.c_str(), round.how, keys.c_str());
    }
  }
  // Off again, as the display was found.
  capsLock({true, false});

  HWND window = FindWindowW(L"PLOVREN_RUNNER_WIN32_WINDOW", nullptr);
  ASSERT_NE(window, nullptr);
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(host.wait(30s), 0);
}

#endif
