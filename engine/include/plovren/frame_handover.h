#pragma once
// FrameHandover: what a native view shares between two threads. The UI
// thread makes frames (through the FrameScheduler held here) and hands each
// finished one over; the window's thread (the platform thread on Windows,
// the view's own thread on X11) posts the window's input and metrics to the
// UI loop and puts the latest frame on the window.
//
// Lifetime: the work posted to the UI loop holds the shared part, not the
// view, and reaches the scheduler only while the handover is open. close()
// ends that: it waits for posted work in progress, and from then on posted
// work does nothing and the view's wake-up is never called again, so the view
// may go at once, whatever is still queued in the UI loop.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "plovren/bitmap.h"
#include "plovren/event_loop.h"
#include "plovren/frame.h"
#include "plovren/frame_scheduler.h"

namespace plovren {

class FrameHandover {
 public:
  // frame_ready: called on the UI thread after a new frame became the front
  // one, to wake the window's thread; it must not block.
  // unsettled: called on the UI thread, with the front frame's lock held,
  // when a frame is asked for while the front frame is the screen at rest
  // (Front::settled_checksum() turns 0): the view withdraws what it
  // published (plovren/settled_frame.h). It must not block.
  FrameHandover(EventLoop& ui_loop, std::function<void()> frame_ready, std::function<void()> unsettled = {});
  // Closes. Like the view: after the UI loop stopped or the client was
  // detached.
  ~FrameHandover();
  FrameHandover(const FrameHandover&) = delete;
  FrameHandover& operator=(const FrameHandover&) = delete;

  // The first thing a view's destructor does. Any thread, but not from
  // within the client's handling of this view's input (it would wait for
  // itself). Safe twice.
  void close();

  // The window's thread (any thread): hand the window's state to the UI
  // thread. Dropped after close().
  void post_metrics(const WindowMetrics& metrics);
  void post_pointer(const PointerEvent& event);

  // The window's thread: the latest frame, kept from the UI thread's
  // hand-over while the result lives. Its bitmap is empty (width 0) until the
  // first frame.
  class Front {
   public:
    Bitmap& bitmap() { return bitmap_; }
    // The frame's checksum while nothing more is due after it, else 0.
    std::uint32_t settled_checksum() const { return settled_; }

   private:
    friend class FrameHandover;
    // The checksum is read by reference, after the lock is taken: the UI
    // thread writes it under the same lock.
    Front(std::mutex& mutex, Bitmap& bitmap, const std::uint32_t& settled)
        : lock_(mutex), bitmap_(bitmap), settled_(settled) {}
    std::unique_lock<std::mutex> lock_;
    Bitmap& bitmap_;
    std::uint32_t settled_;
  };
  Front front();

  // UI thread.
  void set_client(FrameClient* client) { scheduler_.set_client(client); }
  const WindowMetrics& metrics() const { return scheduler_.metrics(); }
  int frame_count() const { return scheduler_.frame_count(); }
  void request_frame() { scheduler_.request_frame(); }

 private:
  struct Shared;
  template <typename Fn>
  void post_to_scheduler(Fn fn);

  EventLoop& ui_loop_;
  std::shared_ptr<Shared> shared_;
  FrameScheduler scheduler_;
};

}  // namespace plovren
