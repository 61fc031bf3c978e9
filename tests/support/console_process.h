#pragma once
// A console program (POSIX) started by a test with its standard input and
// output on pipes: its output is read line by line with a time limit, its
// input closed to end it, its exit awaited.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

class ConsoleProcess {
 public:
  enum class Stderr { separate, withOutput };

  // `program` (a path) with `args` after its name; standard error stays the
  // test's own unless it is to come with the output.
  ConsoleProcess(const std::string& program, std::vector<std::string> args, Stderr errors = Stderr::separate);
  // Kills a program that is still running.
  ~ConsoleProcess();
  ConsoleProcess(const ConsoleProcess&) = delete;
  ConsoleProcess& operator=(const ConsoleProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // The next line of output, waiting at most `limit`; empty on time-out or end.
  std::string readLine(std::chrono::milliseconds limit = std::chrono::seconds(10));
  void closeInput();
  // The exit status once the program has closed its output, which it does
  // on exit; -1 when the output stays open longer than `limit`.
  int wait(std::chrono::milliseconds limit = std::chrono::seconds(10));

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  bool exited_ = false;
  std::string buffer_;
};
