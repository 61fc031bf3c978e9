// relay_console as a black box, natively: it looks the address up through
// the real plugin, listens on port 22222 and, with --keys print, shows the
// key events of a barcode; closing its input ends it cleanly.

#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>

#include <plovren/event_loop.h>
#include <plovren/run_until_complete.h>
#include <plovren/socket.h>

#include "send_and_receive.h"

extern char** environ;

using namespace std::chrono_literals;

namespace {

// The console program with its standard input and output on pipes.
class ConsoleProcess {
 public:
  explicit ConsoleProcess(std::vector<std::string> args) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(RELAY_CONSOLE_PATH));
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, RELAY_CONSOLE_PATH, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    input_ = in[1];
    output_ = out[0];
  }
  ~ConsoleProcess() {
    closeInput();
    if (output_ >= 0) close(output_);
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  bool started() const { return pid_ > 0; }

  // The next line of output, waiting at most `limit`; empty on time-out or end.
  std::string readLine(std::chrono::milliseconds limit = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      if (auto end = buffer_.find('\n'); end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return {};
      pollfd fd{output_, POLLIN, 0};
      if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) return {};
      char chunk[512];
      const auto n = read(output_, chunk, sizeof chunk);
      if (n <= 0) return {};
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  void closeInput() {
    if (input_ >= 0) close(input_);
    input_ = -1;
  }

  // The exit status once the program has closed its output, which it does
  // on exit; -1 when the output stays open longer than `limit`.
  int wait(std::chrono::milliseconds limit = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return -1;
      pollfd fd{output_, POLLIN, 0};
      if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) return -1;
      char chunk[512];
      if (read(output_, chunk, sizeof chunk) <= 0) break;
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  bool exited_ = false;
  std::string buffer_;
};

}  // namespace

TEST(RelayConsole, TypesABarcodeAsPrintedKeysAndExitsAtEndOfInput) {
  ConsoleProcess console({"--keys", "print"});
  ASSERT_TRUE(console.started());
  EXPECT_EQ(console.readLine(), "relay: stopped, address 127.0.0.1");
  const std::string running = console.readLine();
  ASSERT_EQ(running.rfind("relay: running on ", 0), 0u) << running;
  const std::string address = running.substr(18, running.rfind(':') - 18);
  // Only ever loopback: on this machine the host name resolves there.
  ASSERT_EQ(address.rfind("127.", 0), 0u) << "the looked-up address " << address << " is not loopback";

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
