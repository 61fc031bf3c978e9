#pragma once
// The platform (main) thread as the engine sees it: a place to post work.
// The Windows host posts through its message loop, the X11 host through its
// event loop; QueuePlatformRunner serves tools and tests.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace plovren {

class PlatformRunner {
 public:
  virtual ~PlatformRunner() = default;
  // Runs fn on the platform thread in a later turn; callable from any thread.
  virtual void post(std::function<void()> fn) = 0;
};

// A platform thread made of a plain queue: run() drains it on the calling
// thread until stop().
class QueuePlatformRunner : public PlatformRunner {
 public:
  void post(std::function<void()> fn) override;
  void run();
  void stop();

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopped_ = false;
};

}  // namespace plovren
