#pragma once
// The platform (main) thread as the engine sees it: a place to post work.
// Every host's platform thread is a QueuePlatformRunner: tools and tests run
// it with run(); the Windows and X11 hosts wait in their own message or event
// loop, which the runner's wake-up brings round to run_queued().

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

// Posted work in one queue, run in the order it was posted.
class QueuePlatformRunner : public PlatformRunner {
 public:
  // wake: called on the posting thread at each post(), for a platform
  // thread that waits somewhere other than in run() (a window system's
  // loop); it runs with the queue locked, so it must neither block nor post.
  // Work still queued when the runner is destroyed is destroyed unrun.
  explicit QueuePlatformRunner(std::function<void()> wake = {});
  // A post() racing with the end of run() is safe: once run() can see the
  // work, post() touches the runner no more, so the runner may be destroyed
  // as soon as run() has returned, provided no other post() can start.
  void post(std::function<void()> fn) override;
  // Runs the queue on the calling thread, waiting for work, until stop().
  void run();
  // Callable from any thread, before run() too; the same holds as for post().
  void stop();
  // Runs what is queued, and what that posts, until the queue is empty;
  // returns without waiting.
  void run_queued();

 private:
  std::function<void()> wake_;
  std::mutex mutex_;
  std::condition_variable work_;
  std::deque<std::function<void()>> queue_;
  bool stopped_ = false;
};

}  // namespace plovren
