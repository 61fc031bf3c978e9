/*
 * Spawns a program and watches it from three background activities: a thread for each output pipe
 * and a task blocked in waitpid. The readers append to strings guarded by mutex_, so output can be
 * looked at while the program runs. The task's future makes the wait for exit time-limited, and it
 * also tells the destructor whether the process still has to be killed.
 */
#include "host_process.h"

#include <signal.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

HostProcess::HostProcess(const std::string& program, const std::vector<std::string>& arguments) {
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0) return;
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  std::string path = program;
  std::vector<std::string> texts = arguments;
  std::vector<char*> argv{path.data()};
  // These pointers aim into texts, which must not grow or go away before posix_spawn returns.
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  start_ = std::chrono::steady_clock::now();
  pid_t pid = -1;
  if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
  // The readers see end of file only once no write end is open here; after a failed spawn they
  // therefore finish at once.
  close(out[1]);
  close(err[1]);
  // With one reader for both pipes, the program could stall on a full pipe while the other was
  // being read.
  outReader_ = std::thread([this, fd = out[0]] { collect(fd, output_); });
  errReader_ = std::thread([this, fd = err[0]] { collect(fd, errors_); });
  if (pid_ > 0) {
    status_ = std::async(std::launch::async, [pid = pid_] {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return status;
    });
  }
}

HostProcess::~HostProcess() {
  // A ready status means the process has been reaped and its pid may be reused, so it gets no
  // signal.
  if (pid_ > 0 && status_.valid() && status_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    kill(pid_, SIGKILL);
  }
  if (status_.valid()) status_.wait();
  // The readers write into this object's members, so they must end before those are destroyed.
  if (outReader_.joinable()) outReader_.join();
  if (errReader_.joinable()) errReader_.join();
}

bool HostProcess::signal(int number) { return pid_ > 0 && kill(pid_, number) == 0; }

std::optional<int> HostProcess::waitForExit(std::chrono::milliseconds limit) {
  if (!status_.valid() || status_.wait_for(limit) != std::future_status::ready) return std::nullopt;
  // get() empties the future, so a later call returns nullopt. A timeout leaves it intact and the
  // wait can be repeated.
  const int status = status_.get();
  // The pipes end with the process (the host starts no children of its own).
  outReader_.join();
  errReader_.join();
  // Death by a signal also gives nullopt, just like a timeout.
  if (!WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

void HostProcess::collect(int fd, std::string& into) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // Locked after the read, so callers of output() never wait for the program to print.
    std::lock_guard lock(mutex_);
    into.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
}

std::string HostProcess::output() const {
  std::lock_guard lock(mutex_);
  return output_;
}

std::string HostProcess::errors() const {
  std::lock_guard lock(mutex_);
  return errors_;
}
