// The packaged program keeps serving whatever happens to its window, and
// stops serving at once when the window closes. Run under Wine in a network
// namespace of its own (the program looks up this PC's address for real),
// with a private Wine prefix so that its wineserver is in that namespace too
// (and whose windows Wine does not hand to a window manager: the test display
// has none, and Wine would wait for one whenever a window is hidden).
//
// Minimised: the listener, an open connection and typing into another
// process's edit control all go on, and after the restore the window shows
// the running screen again at once (no start page). Closed: the port refuses
// within half a second of WM_CLOSE, open connections are closed, a barcode
// sent after the close is not typed, and the process ends with exit code 0.
#include "relay_connection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "client_capture.h"
#include "host_layout.h"
#include "internal_address.h"
#include "netns_lan.h"
#include "window_probe.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr wchar_t kAppTitle[] = L"\u5c9a\u77f3AI\u52a9\u624b";
constexpr char kHeartbeat[] = R"({"type":"HEARTBEAT"})";
constexpr char kHeartbeatAnswer[] = R"({"code":0,"data":"OK"})";
constexpr char kBarcodeAnswer[] = R"({"code":0,"data":"SUCCESS"})";
// The relay keeps one connection per client address: the connection that
// must stay open and the short-lived ones come from different addresses.
constexpr char kLongLived[] = "127.0.0.2";
constexpr char kShortLived[] = "127.0.0.3";

std::string Barcode(const std::string& digits) { return R"({"type":"BARCODE","data":")" + digits + R"("})"; }

long long MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

std::string OutputFile(const char* name) {
  const auto folder = OutputFolder() / L"relay_window_output";
  std::filesystem::create_directories(folder);
  return (folder / name).string();
}

void SavePicture(const ClientPicture& picture, const char* name) {
  // A plain PPM: enough to look at a failed run, no image library needed.
  FILE* file = std::fopen(OutputFile(name).c_str(), "wb");
  if (!file) return;
  std::fprintf(file, "P6 %d %d 255\n", picture.width, picture.height);
  for (std::uint32_t p : picture.pixels) {
    const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                  static_cast<unsigned char>(p)};
    std::fwrite(rgb, 1, 3, file);
  }
  std::fclose(file);
}

// The packaged program, started, with its window at the application's title
// and the relay listening on the looked-up address.
class PackagedProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto app_library = OutputFolder() / L"data" / L"app.so";
    if (!std::filesystem::exists(app_library)) GTEST_SKIP() << "the application library is not built";
    BecomeDpiAware();
    std::string failure;
    const auto found = plovren_plugins::address_lookup::internal_address(failure);
    ASSERT_TRUE(found) << "the service cannot run: " << failure;
    address_ = *found;
    // The LAN of the test's network namespace (scripts/netns-run), never anything else.
    ASSERT_EQ(address_, netnsLanAddress());

    const HostLayout layout = LayOutHost(L"relay_window", app_library, Assets::kCopy);
    ASSERT_EQ(layout.error, "");
    host_ = std::make_unique<ChildProcess>(layout.executable.wstring(), layout.command_line());
    ASSERT_TRUE(host_->started()) << host_->start_error();
    ASSERT_TRUE(PollUntil(
                    [&] {
                      window_ = FindTopLevelWindow(host_->id(), kHostWindowClass);
                      return (window_ && WindowTitle(window_) == kAppTitle) || !host_->running();
                    },
                    60s) &&
                window_ && host_->running())
        << "the program's window did not get the application's title";
    // The service screen starts the relay two seconds after the start page.
    ASSERT_TRUE(
        PollUntil([&] { return RelayConnection(address_, kShortLived).connected() || !host_->running(); }, 60s) &&
        host_->running())
        << "the relay never listened on " << address_ << ":22222";
  }

  // Starts the edit-control window and waits until it is in front with the
  // keyboard focus, so that typed keys land in it.
  void StartEditSink() {
    const auto program = OutputFolder() / L"edit_sink.exe";
    sink_ = std::make_unique<ChildProcess>(program.wstring(), L"\"" + program.wstring() + L"\"");
    ASSERT_TRUE(sink_->started()) << sink_->start_error();
    ASSERT_TRUE(PollUntil(
        [&] {
          sink_window_ = FindTopLevelWindow(sink_->id(), L"EditSinkWindow");
          sink_edit_ = sink_window_ ? FindWindowExW(sink_window_, nullptr, L"Edit", nullptr) : nullptr;
          return sink_edit_ && GetForegroundWindow() == sink_window_;
        },
        30s))
        << "the edit sink's window never came to the front with its edit control";
  }

  void TearDown() override {
    // What the program said, when something went wrong.
    if (!HasFailure() || !host_) return;
    if (host_->running() && window_) PostMessageW(window_, WM_CLOSE, 0, 0);
    if (host_->WaitForExit(10s))
      std::printf("program exit code %lu, output:\n%s\nerrors:\n%s\n", host_->exit_code(), host_->output().c_str(),
                  host_->errors().c_str());
  }

  // The edit control's text, read from this process.
  std::wstring SinkText() const {
    wchar_t text[256];
    const LRESULT length = SendMessageW(sink_edit_, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
    return std::wstring(text, length > 0 ? static_cast<std::size_t>(length) : 0);
  }

  // The running screen at rest: a capture that the program's view published
  // as its frame after which nothing is due (no fade, no transition), and
  // not the white start page.
  ClientPicture SettledPicture(std::chrono::milliseconds limit) {
    const SettledCapture shown =
        CaptureSettledClientArea(window_, limit, [](const ClientPicture& p) { return !p.uniform(0xFFFFFF); });
    if (!shown.settled) SavePicture(shown.picture, "not_settled.ppm");
    return shown.settled ? shown.picture : ClientPicture{};
  }

  std::string address_;
  std::unique_ptr<ChildProcess> host_;
  HWND window_ = nullptr;
  std::unique_ptr<ChildProcess> sink_;
  HWND sink_window_ = nullptr;
  HWND sink_edit_ = nullptr;
};

TEST_F(PackagedProgram, KeepsServingWhileMinimisedAndShowsTheSameScreenAfterRestore) {
  RelayConnection old_connection(address_, kLongLived);
  ASSERT_TRUE(old_connection.connected()) << "error " << old_connection.error();
  ASSERT_EQ(old_connection.Exchange(kHeartbeat, 10s), kHeartbeatAnswer);
  // An answer comes after the relay's running state was handed to the
  // screen: from here the screen at rest is the running screen.
  const ClientPicture before = SettledPicture(10s);
  ASSERT_FALSE(before.empty()) << "the running screen never came to rest; see " << OutputFile("not_settled.ppm");

  // The title bar's minimise button.
  PostMessageW(window_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  ASSERT_TRUE(PollUntil([&] { return IsIconic(window_) != FALSE; }, 10s)) << "the window was not minimised";
  const auto minimised_at = Clock::now();

  // For two seconds, which is well past the moment a stopping relay would
  // have gone, a round every 10 ms or so: a heartbeat on the old connection
  // and one on a new connection are answered.
  int rounds = 0;
  std::string failure;
  PollUntil(
      [&] {
        ++rounds;
        const std::string when = std::to_string(MillisecondsSince(minimised_at)) + " ms after minimising";
        RelayConnection fresh(address_, kShortLived);
        if (old_connection.Exchange(kHeartbeat, 5s) != kHeartbeatAnswer)
          failure = "the old connection got no answer " + when;
        else if (!fresh.connected())
          failure = "a new connection was refused " + when + " (error " + std::to_string(fresh.error()) + ")";
        else if (fresh.Exchange(kHeartbeat, 5s) != kHeartbeatAnswer)
          failure = "a new connection got no answer " + when;
        return !failure.empty() || Clock::now() - minimised_at >= 2s;
      },
      20s);
  ASSERT_EQ(failure, "");
  std::printf("%d heartbeat rounds answered while minimised\n", rounds);

  // Still minimised, a barcode is typed whole into another program.
  ASSERT_NO_FATAL_FAILURE(StartEditSink());
  ASSERT_TRUE(IsIconic(window_));
  EXPECT_EQ(old_connection.Exchange(Barcode("6901234567892"), 20s), kBarcodeAnswer);
  ASSERT_TRUE(sink_->WaitForExit(30s)) << "the edit sink got no Enter";
  EXPECT_NE(sink_->output().find("text: 6901234567892"), std::string::npos) << sink_->output();
  ASSERT_TRUE(IsIconic(window_)) << "the window did not stay minimised";

  ShowWindow(window_, SW_RESTORE);
  ASSERT_TRUE(PollUntil([&] { return IsIconic(window_) == FALSE; }, 10s)) << "the window was not restored";
  const auto restored_at = Clock::now();
  EXPECT_EQ(old_connection.Exchange(kHeartbeat, 5s), kHeartbeatAnswer) << "old connection after the restore";
  // The same running screen. The view puts its last frame back when Windows
  // asks the restored window to paint, which a loaded machine may do late
  // (over half a second under Wine with both cores busy), so the deadline is
  // 10 s. What the window shows before that is not judged: Wine leaves
  // whatever the screen had there (black, a line of the minimised caption).
  ClientPicture after;
  const bool same = PollUntil(
      [&] {
        after = CaptureClientArea(window_);
        return after == before;
      },
      10s);
  std::printf("after the restore the screen was %s by %lld ms\n", same ? "the same" : "NOT the same",
              MillisecondsSince(restored_at));
  if (!same) {
    SavePicture(before, "before_minimise.ppm");
    SavePicture(after, "after_restore.ppm");
  }
  EXPECT_TRUE(same) << "the restored window does not show the screen it showed before minimising; see "
                    << OutputFile("after_restore.ppm");
  // Not a screen started anew, whose start page is blank for two seconds
  // before the same picture comes back: that would have brought a new relay,
  // and the connection of the old one would be closed.
  EXPECT_EQ(old_connection.Exchange(kHeartbeat, 5s), kHeartbeatAnswer) << "old connection after the screen came back";

  PostMessageW(window_, WM_CLOSE, 0, 0);
  ASSERT_TRUE(host_->WaitForExit(30s));
  EXPECT_EQ(host_->exit_code(), 0u) << host_->errors();
}

TEST_F(PackagedProgram, ClosingStopsTheRelayAtOnceAndEndsWithZero) {
  RelayConnection open_connection(address_, kLongLived);
  ASSERT_TRUE(open_connection.connected()) << "error " << open_connection.error();
  ASSERT_EQ(open_connection.Exchange(kHeartbeat, 10s), kHeartbeatAnswer);
  ASSERT_NO_FATAL_FAILURE(StartEditSink());

  const auto closed_at = Clock::now();
  PostMessageW(window_, WM_CLOSE, 0, 0);
  // The listener goes first: refused within half a second.
  const bool refused = PollUntil([&] { return !RelayConnection(address_, kShortLived).connected(); }, 500ms);
  const long long refused_after = MillisecondsSince(closed_at);
  EXPECT_TRUE(refused) << "port 22222 still accepted " << refused_after << " ms after WM_CLOSE";
  // A barcode sent now, after the close, must not be typed.
  open_connection.Send(Barcode("4006381333931"));
  EXPECT_TRUE(open_connection.ClosedByPeer(500ms - std::chrono::milliseconds(MillisecondsSince(closed_at))))
      << "an open connection was not closed within 500 ms of WM_CLOSE";

  ASSERT_TRUE(host_->WaitForExit(30s)) << "the program did not end after WM_CLOSE";
  const long long exited_after = MillisecondsSince(closed_at);
  EXPECT_EQ(host_->exit_code(), 0u) << "standard error: " << host_->errors();
  std::printf("WM_CLOSE to refused port %lld ms, to process exit %lld ms\n", refused_after, exited_after);
  // Tens of milliseconds here; the bound leaves room for a loaded machine.
  EXPECT_LT(exited_after, 1500) << "the program took long to end after WM_CLOSE";
  // The program has ended, so nothing more can be typed: the edit is empty.
  EXPECT_EQ(SinkText(), L"") << "a barcode sent after the close was typed";
}

// The user clicks the program's title bar while a long barcode is being
// typed into another program, and closes the window with its close button
// (WM_SYSCOMMAND SC_CLOSE, as the button and Alt+F4 send it): the keys wait
// while the program's own window is in front, the window hides before the
// exit types the rest, and the other program gets every digit and the Enter.
// Every digit but one: a key already on its way to the other program at the
// instant the focus moves can be lost (no function tells a program where an
// injected key went; seen once in about twenty runs under Wine), so the one
// key in flight at the click may be missing, and nothing else.
TEST_F(PackagedProgram, ClosedByTheUserMidBarcodeTheOtherProgramGetsAllOfIt) {
  ASSERT_NO_FATAL_FAILURE(StartEditSink());
  RelayConnection connection(address_, kLongLived);
  ASSERT_TRUE(connection.connected()) << "error " << connection.error();
  std::string digits;
  for (int i = 0; i < 60; ++i) digits += static_cast<char>('0' + (i * 7 + 3) % 10);
  ASSERT_EQ(connection.Exchange(Barcode(digits), 10s), kBarcodeAnswer);
  // Some digits are in, and the program's window comes to the front as a
  // click on its title bar brings it.
  ASSERT_TRUE(PollUntil([&] { return !SinkText().empty(); }, 10s)) << "nothing was typed";
  // The key in flight at the click is the next one after those typed now,
  // or the one after it if another arrives before the focus moves.
  const std::size_t typedBeforeClick = SinkText().size();
  SetForegroundWindow(window_);
  ASSERT_TRUE(PollUntil([&] { return GetForegroundWindow() == window_; }, 10s))
      << "the program's window did not come to the front";
  const std::size_t typedBeforeClose = SinkText().size();
  PostMessageW(window_, WM_SYSCOMMAND, SC_CLOSE, 0);

  ASSERT_TRUE(sink_->WaitForExit(30s)) << "the edit sink got no Enter; it holds " << SinkText().size() << " characters";
  // The whole line: every digit (but at most the one in flight at the
  // click), and nothing after them before the Enter.
  std::vector<std::string> accepted = {digits};
  for (std::size_t lost = typedBeforeClick; lost <= typedBeforeClick + 1 && lost < digits.size(); ++lost)
    accepted.push_back(digits.substr(0, lost) + digits.substr(lost + 1));
  // A line of the sink's output that is exactly "text: " and `text`.
  const auto wholeLine = [&](const std::string& text) {
    const std::string& output = sink_->output();
    const auto at = output.find("text: " + text);
    if (at == std::string::npos) return false;
    const auto after = at + 6 + text.size();
    return after == output.size() || output[after] == '\r' || output[after] == '\n';
  };
  const auto got = std::find_if(accepted.begin(), accepted.end(), wholeLine);
  ASSERT_NE(got, accepted.end()) << "typed before the click: " << typedBeforeClick << "\n" << sink_->output();
  if (*got != digits)
    std::printf("the key in flight at the click was lost (%zu digits typed before it)\n", typedBeforeClick);
  std::printf("%zu of %zu digits typed before the close, the rest after it\n", typedBeforeClose, digits.size());
  EXPECT_LT(typedBeforeClose, digits.size()) << "the barcode was typed whole before the close: nothing was shown";
  ASSERT_TRUE(host_->WaitForExit(30s)) << "the program did not end after the close";
  EXPECT_EQ(host_->exit_code(), 0u) << host_->errors();
  EXPECT_EQ(host_->errors().find("refused"), std::string::npos) << host_->errors();
}

}  // namespace
