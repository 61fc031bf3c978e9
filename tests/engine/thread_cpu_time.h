#pragma once
// CPU time used by one thread, read from any thread: how the tests show that
// an idle loop sleeps instead of polling.

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#include <time.h>
#endif

class ThreadCpuClock {
 public:
  static ThreadCpuClock of_this_thread() {
    ThreadCpuClock c;
#ifdef _WIN32
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &c.thread_, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
#else
    pthread_getcpuclockid(pthread_self(), &c.clock_);
#endif
    return c;
  }

  double seconds() const {
#ifdef _WIN32
    FILETIME creation, exit, kernel, user;
    GetThreadTimes(thread_, &creation, &exit, &kernel, &user);
    auto ticks = [](FILETIME f) { return (static_cast<unsigned long long>(f.dwHighDateTime) << 32) | f.dwLowDateTime; };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 1e7;
#else
    timespec ts{};
    clock_gettime(clock_, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
#endif
  }

 private:
#ifdef _WIN32
  HANDLE thread_ = nullptr;
#else
  clockid_t clock_{};
#endif
};
