#pragma once
// The host's top-level window: registers the window class, creates the
// window at a DPI-scaled place and size, keeps one content child filling the
// client area, and ends the message loop when destroyed.

#include <windows.h>

#include <string>

class Win32Window {
 public:
  Win32Window();
  virtual ~Win32Window();
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // Creates the native window. Origin and size are logical pixels (1/96
  // inch), scaled for the monitor nearest the unscaled origin.
  bool Open(const std::wstring& title, int x, int y, int width, int height);
  // Destroys the native window; unregisters the class once no window object is left.
  void Teardown();
  // Makes content a child that fills the client area and holds the focus.
  void SetContent(HWND content);
  // Whether destroying the window ends the message loop.
  void SetQuitWhenClosed(bool quit_when_closed);
  RECT ClientBounds() const;
  HWND GetHandle() const { return window_handle_; }

  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  // Live Win32Window objects of the process.
  static int LiveWindowCount();

 protected:
  virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
  virtual bool AfterCreate();
  virtual void BeforeTeardown();

 private:
  bool quit_when_closed_ = false;
  HWND window_handle_ = nullptr;
  HWND content_handle_ = nullptr;
};
