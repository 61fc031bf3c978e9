// End to end on Windows (run under Wine): relay_console with the real
// SendInput keyboard types a barcode, received over loopback, into the
// focused edit control of another process, which reports what it got.

#ifdef _WIN32

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include <plovren/event_loop.h>
#include <plovren/run_until_complete.h>
#include <plovren/socket.h>

#include "send_and_receive.h"

using namespace std::chrono_literals;

namespace {

std::wstring besideThisProgram(const wchar_t* name) {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  folder.resize(folder.find_last_of(L"\\/") + 1);
  return folder + name;
}

// A child process with its standard input and output on pipes; a thread
// collects the output lines.
class ChildProcess {
 public:
  explicit ChildProcess(const std::wstring& program) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE childInput = nullptr, childOutput = nullptr;
    if (!CreatePipe(&childInput, &input_, &inherit, 0) || !CreatePipe(&output_, &childOutput, &inherit, 0)) return;
    SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput;
    startup.hStdOutput = childOutput;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::wstring commandLine = L"\"" + program + L"\"";
    started_ = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                              nullptr, &startup, &process_);
    CloseHandle(childInput);
    CloseHandle(childOutput);
    if (started_) reader_ = std::thread([this] { collect(); });
  }

  ~ChildProcess() {
    closeInput();
    if (started_) {
      if (WaitForSingleObject(process_.hProcess, 5000) != WAIT_OBJECT_0) TerminateProcess(process_.hProcess, 1);
      reader_.join();
      CloseHandle(process_.hProcess);
      CloseHandle(process_.hThread);
    }
    if (output_) CloseHandle(output_);
  }

  bool started() const { return started_; }

  // The next output line, or empty after `limit` or at the end of output.
  std::string readLine(std::chrono::milliseconds limit = 30s) {
    std::unique_lock lock(mutex_);
    if (!arrived_.wait_for(lock, limit, [this] { return !lines_.empty() || ended_; })) return {};
    if (lines_.empty()) return {};
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    return line;
  }

  void closeInput() {
    if (input_) CloseHandle(input_);
    input_ = nullptr;
  }

  // Exit code, or -1 when the process is still running after `limit`.
  int wait(std::chrono::milliseconds limit = 10s) {
    if (WaitForSingleObject(process_.hProcess, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return static_cast<int>(code);
  }

 private:
  void collect() {
    std::string pending;
    char chunk[512];
    DWORD n = 0;
    while (ReadFile(output_, chunk, sizeof chunk, &n, nullptr) && n > 0) {
      pending.append(chunk, n);
      std::size_t end;
      while ((end = pending.find('\n')) != std::string::npos) {
        std::string line = pending.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        pending.erase(0, end + 1);
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
        arrived_.notify_all();
      }
    }
    std::lock_guard lock(mutex_);
    ended_ = true;
    arrived_.notify_all();
  }

  PROCESS_INFORMATION process_{};
  HANDLE input_ = nullptr;
  HANDLE output_ = nullptr;
  bool started_ = false;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::string> lines_;
  bool ended_ = false;
};

}  // namespace

TEST(RelayEndToEnd, BarcodeIsTypedIntoTheFocusedEditControlOfAnotherProcess) {
  ChildProcess sink(besideThisProgram(L"edit_sink.exe"));
  ASSERT_TRUE(sink.started());
  ASSERT_EQ(sink.readLine(60s), "ready");

  ChildProcess relay(besideThisProgram(L"relay_console.exe"));
  ASSERT_TRUE(relay.started());
  std::string running;
  for (int i = 0; i < 3 && running.rfind("relay: running on ", 0) != 0; ++i) running = relay.readLine(60s);
  ASSERT_EQ(running.rfind("relay: running on ", 0), 0u) << running;
  const std::string address = running.substr(18, running.rfind(':') - 18);
  if (address.rfind("127.", 0) != 0)
    GTEST_SKIP() << "the looked-up address " << address << " is not loopback; this test talks to loopback only";

  EXPECT_EQ(sendAndReceive(address, R"({"type":"BARCODE","data":"4006381333931"})", 20s), R"({"code":0,"data":"SUCCESS"})");
  EXPECT_EQ(sink.readLine(), "text: 4006381333931");

  relay.closeInput();
  EXPECT_EQ(relay.readLine(), "relay: exited");
  EXPECT_EQ(relay.wait(), 0);
}

namespace {

// Waits until something accepts connections on address:22222.
bool waitForListener(const std::string& address, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    plovren::EventLoop loop;
    bool connected = plovren::run_until_complete(loop, [&]() -> plovren::Task<bool> {
      try {
        auto socket = co_await plovren::Socket::connect(address, 22222);
        socket->destroy();
        co_return true;
      } catch (const plovren::SocketError&) {
        co_return false;
      }
    });
    if (connected) return true;
    // No event announces the listener of another process: look again shortly.
    std::this_thread::sleep_for(200ms);
  }
  return false;
}

}  // namespace

// The product itself: the build folder is laid out like the package (the
// executable and DLLs beside data\app.so and data\plovren_assets). Once its
// service screen runs, a barcode sent over loopback is typed into the focused
// edit control of another process; closing the window ends it with 0.
TEST(RelayEndToEnd, TheProgramTypesABarcodeIntoAnotherProcessAndEndsWithZeroWhenClosed) {
  const std::wstring program = besideThisProgram(L"korvel_ai_hid_plugin.exe");
  if (GetFileAttributesW(besideThisProgram(L"data\\app.so").c_str()) == INVALID_FILE_ATTRIBUTES)
    GTEST_SKIP() << "data\\app.so is not built";
  ChildProcess host(program);
  ASSERT_TRUE(host.started());
  // This machine's host name resolves to loopback, so the program listens there.
  ASSERT_TRUE(waitForListener("127.0.0.1", 60s)) << "the service screen never started the relay";

  ChildProcess sink(besideThisProgram(L"edit_sink.exe"));
  ASSERT_TRUE(sink.started());
  ASSERT_EQ(sink.readLine(60s), "ready");
  EXPECT_EQ(sendAndReceive("127.0.0.1", R"({"type":"BARCODE","data":"6901234567892"})", 20s),
            R"({"code":0,"data":"SUCCESS"})");
  EXPECT_EQ(sink.readLine(), "text: 6901234567892");

  HWND window = FindWindowW(L"PLOVREN_RUNNER_WIN32_WINDOW", nullptr);
  ASSERT_NE(window, nullptr);
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(host.wait(30s), 0);
}

#endif
