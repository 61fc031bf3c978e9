/*
 * Spawns a program with its standard input and output on two pipes and talks to it from the
 * calling thread alone. Both readLine and wait poll the output pipe against a deadline; readLine
 * keeps what it reads beyond a line in buffer_ for the next call, while wait discards what it
 * reads. The end of the output is the cue for wait to collect the exit status.
 */
#include "console_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

extern char** environ;

namespace {

int millisecondsLeft(std::chrono::steady_clock::time_point deadline) {
  // Rounds towards zero, so less than a millisecond left already counts as timed out.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return static_cast<int>(left.count());
}

}  // namespace

ConsoleProcess::ConsoleProcess(const std::string& program, std::vector<std::string> args, Stderr errors) {
  // Close-on-exec, so that no other child of the test holds these pipes open.
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0) return;
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplicates at 0 and 1 don't inherit close-on-exec, so they survive into the program while
  // the original pipe ends close.
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  if (errors == Stderr::withOutput) posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  // If the parent kept out[1], its reads would never reach end of file after the program exits.
  close(in[0]);
  close(out[1]);
  input_ = in[1];
  output_ = out[0];
}

ConsoleProcess::~ConsoleProcess() {
  closeInput();
  if (output_ >= 0) close(output_);
  // Once wait has reaped the program its pid may be reused, so exited_ keeps the signal from
  // hitting a stranger.
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

std::string ConsoleProcess::readLine(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // One read can bring several lines: from "a\nb\nc" this returns "a" and keeps "b\nc".
    if (auto end = buffer_.find('\n'); end != std::string::npos) {
      std::string line = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      return line;
    }
    const int left = millisecondsLeft(deadline);
    if (left <= 0) return {};
    pollfd fd{output_, POLLIN, 0};
    if (poll(&fd, 1, left) <= 0) return {};
    char chunk[512];
    const auto n = read(output_, chunk, sizeof chunk);
    if (n <= 0) return {};
    buffer_.append(chunk, static_cast<std::size_t>(n));
  }
}

void ConsoleProcess::closeInput() {
  if (input_ >= 0) close(input_);
  // Makes a second call harmless, such as the destructor's after the test has closed the input.
  input_ = -1;
}

int ConsoleProcess::wait(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const int left = millisecondsLeft(deadline);
    if (left <= 0) return -1;
    pollfd fd{output_, POLLIN, 0};
    if (poll(&fd, 1, left) <= 0) return -1;
    char chunk[512];
    // Draining the pipe lets a program blocked on a full one go on to its exit.
    if (read(output_, chunk, sizeof chunk) <= 0) break;
  }
  int status = 0;
  waitpid(pid_, &status, 0);
  exited_ = true;
  // A signal is reported the way shells do: SIGKILL, 9, gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
