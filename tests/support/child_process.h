#pragma once
// A program started by a test with a command line of the test's choosing,
// whose standard output and standard error are collected through pipes.

#include <windows.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>

class ChildProcess {
 public:
  // Starts `program` (a full path) with `command_line` as its whole command
  // line, program name included, so that the test controls every character.
  ChildProcess(const std::wstring& program, const std::wstring& command_line);
  // Ends a child that is still running.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return process_ != nullptr; }
  // Why the start failed; empty when it did not.
  const std::string& start_error() const { return start_error_; }
  DWORD id() const { return id_; }
  std::chrono::steady_clock::time_point start_time() const { return start_time_; }
  bool running() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

  // Waits up to `timeout` for the process to end and for its output to be
  // read to the end; true when both happened.
  bool WaitForExit(std::chrono::milliseconds timeout);
  // Valid after WaitForExit returned true.
  DWORD exit_code() const { return exit_code_; }
  const std::string& output() const { return output_->text; }
  const std::string& errors() const { return errors_->text; }

 private:
  // One pipe's text, shared with the thread that reads it, so that a reader
  // given up on after a timeout never writes into a destroyed object.
  struct Stream {
    std::string text;
  };
  struct Reader {
    std::shared_ptr<Stream> stream = std::make_shared<Stream>();
    std::future<void> done;
  };
  static Reader StartReader(HANDLE pipe);
  // Waits until `deadline` for both readers; false when one is still reading.
  bool WaitForReaders(std::chrono::steady_clock::time_point deadline);

  HANDLE process_ = nullptr;
  DWORD id_ = 0;
  DWORD exit_code_ = STILL_ACTIVE;
  std::chrono::steady_clock::time_point start_time_;
  std::string start_error_;
  std::shared_ptr<Stream> output_ = std::make_shared<Stream>();
  std::shared_ptr<Stream> errors_ = std::make_shared<Stream>();
  std::future<void> output_done_;
  std::future<void> errors_done_;
};
