#pragma once
// The Linux host started by a test: its standard output and standard error
// are collected through pipes, its end is awaited with a time limit.

#include <sys/types.h>

#include <chrono>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class HostProcess {
 public:
  // Starts `program` with `arguments` and this process's environment.
  explicit HostProcess(const std::string& program, const std::vector<std::string>& arguments = {});
  // Kills a host that is still running.
  ~HostProcess();
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  std::chrono::steady_clock::time_point startTime() const { return start_; }
  bool signal(int number);
  // The exit code once the process ended and its output was read to the
  // end; absent after `limit` or when a signal ended it.
  std::optional<int> waitForExit(std::chrono::milliseconds limit);

  std::string output() const;
  std::string errors() const;

 private:
  void collect(int fd, std::string& into);

  pid_t pid_ = -1;
  std::chrono::steady_clock::time_point start_;
  std::future<int> status_;
  std::thread outReader_, errReader_;
  mutable std::mutex mutex_;
  std::string output_, errors_;
};
