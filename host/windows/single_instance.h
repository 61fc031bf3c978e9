#pragma once
// One copy of the program per user session. The first copy holds a named
// mutex of the session and marks its top-level window; a later start finds
// that window, restores it if it is minimised, brings it to the front and
// ends. A copy that ends, or crashes, releases the mutex with its process.

#include <windows.h>

#include <chrono>

class SingleInstance {
 public:
  // Takes the session's marker, or learns that another copy holds it.
  SingleInstance();
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // False when another copy of the program runs in this session.
  bool IsFirst() const { return first_; }

 private:
  HANDLE mutex_ = nullptr;
  bool first_ = true;
};

// Marks the first copy's top-level window, so that a later start finds it.
void MarkRunningCopyWindow(HWND window);

// The running copy's marked window; waits up to `limit` for it to appear
// (the other copy may still be starting). Null when none appeared.
HWND FindRunningCopyWindow(std::chrono::milliseconds limit);

// Restores `window` if it is minimised and brings it to the front. The
// caller was started by the user, so it may set the foreground window, and
// hands that right on to the window's process as well.
void BringForward(HWND window);
