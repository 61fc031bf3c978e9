#include "plovren/win32_view.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "plovren/frame_handover.h"
#include "plovren/plovren_windows.h"
#include "plovren/settled_frame.h"

namespace plovren {

namespace {

constexpr wchar_t kClassName[] = L"PLOVREN_ENGINE_VIEW";
constexpr UINT kDpiChangedAfterParent = 0x02E3;  // WM_DPICHANGED_AFTERPARENT, Windows 10
constexpr UINT kDpiChanged = 0x02E0;             // WM_DPICHANGED, Windows 8.1

HINSTANCE this_module() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&this_module), &module);
  return module;
}

// GetDpiForWindow exists from Windows 10 1607; before that the DPI of the
// window's monitor, which is what the host scaled the window by (the
// monitor's own on 8.1, the screen's on 7 and 8).
UINT window_dpi(HWND hwnd) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  static auto get_dpi_for_window = reinterpret_cast<GetDpiForWindowFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (get_dpi_for_window) {
    if (UINT dpi = get_dpi_for_window(hwnd)) return dpi;
  }
  return PlovrenDesktopGetDpiForMonitor(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST));
}

}  // namespace

// The window's side of the view; the frames and what the UI thread shares
// with this thread are in `frames`.
struct Win32View::Impl {
  std::atomic<HWND> hwnd{nullptr};  // set on the platform thread, read by the wake-up on the UI thread
  // Platform thread only.
  bool pressed = false;
  float pixel_ratio = 1;
  std::function<void()> on_painted;
  FrameHandover frames;

  explicit Impl(EventLoop& loop)
      : frames(
            loop,
            [this] {
              if (HWND target = hwnd.load()) InvalidateRect(target, nullptr, FALSE);
            },
            [this] {
              // The UI thread, before the next frame is made: the window
              // stops saying that it shows the screen at rest.
              if (HWND target = hwnd.load()) RemovePropW(target, kSettledFrameProperty);
            }) {}

  void post_metrics() {
    // While the top-level window is minimised the view keeps its last
    // metrics: an iconic window is not a 0 x 0 one, and the application
    // must keep its pages (and its service) for the restore.
    if (IsIconic(GetAncestor(hwnd, GA_ROOT))) return;
    RECT client{};
    GetClientRect(hwnd, &client);
    pixel_ratio = static_cast<float>(window_dpi(hwnd)) / 96.0f;
    WindowMetrics m;
    m.pixel_ratio = pixel_ratio;
    m.size = {static_cast<float>(client.right - client.left) / pixel_ratio,
              static_cast<float>(client.bottom - client.top) / pixel_ratio};
    frames.post_metrics(m);
  }

  void post_pointer(PointerEvent::Kind kind, LPARAM lparam, PointerEvent::Button button) {
    // GET_X_LPARAM: signed, since a captured mouse can be left of the window.
    float x = static_cast<float>(static_cast<short>(LOWORD(lparam))) / pixel_ratio;
    float y = static_cast<float>(static_cast<short>(HIWORD(lparam))) / pixel_ratio;
    frames.post_pointer({kind, {x, y}, button});
  }

  void on_button(bool down, LPARAM lparam, PointerEvent::Button button) {
    if (down) {
      // Keep receiving the mouse while a button is held, so the up arrives
      // even when released outside.
      SetCapture(hwnd);
      pressed = true;
    } else {
      pressed = false;
      if (GetCapture() == hwnd) ReleaseCapture();
    }
    post_pointer(down ? PointerEvent::Kind::down : PointerEvent::Kind::up, lparam, button);
  }

  void paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client{};
    GetClientRect(hwnd, &client);
    int shown_width = 0, shown_height = 0;
    {
      auto front = frames.front();
      const Bitmap& frame = front.bitmap();
      if (frame.width() > 0) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = frame.width();
        info.bmiHeader.biHeight = -frame.height();  // top-down rows
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        SetDIBitsToDevice(dc, 0, 0, frame.width(), frame.height(), 0, 0, 0, frame.height(), frame.pixels().data(),
                          &info, DIB_RGB_COLORS);
        shown_width = frame.width();
        shown_height = frame.height();
      }
      // Published under the front frame's lock, which the UI thread holds
      // to withdraw it: the property never outlives the screen at rest.
      const std::uint32_t settled = front.settled_checksum();
      if (settled)
        SetPropW(hwnd, kSettledFrameProperty, reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(settled)));
      else
        RemovePropW(hwnd, kSettledFrameProperty);
    }
    // Between a resize and the next frame the window may be larger than the
    // frame: the uncovered strips are white rather than garbage.
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RECT right{shown_width, 0, client.right, client.bottom};
    RECT below{0, shown_height, shown_width, client.bottom};
    if (right.left < right.right) FillRect(dc, &right, white);
    if (below.top < below.bottom) FillRect(dc, &below, white);
    EndPaint(hwnd, &ps);
    if (shown_width > 0 && on_painted) on_painted();
  }

  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
      case WM_PAINT:
        paint();
        return 0;
      case WM_ERASEBKGND:
        return 1;  // every frame covers the window; erasing would flicker
      case WM_SIZE:
      case kDpiChangedAfterParent:
      case kDpiChanged:
        post_metrics();
        return 0;
      case WM_MOUSEMOVE:
        post_pointer(PointerEvent::Kind::move, lparam, PointerEvent::Button::primary);
        return 0;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONUP:
        on_button(message == WM_LBUTTONDOWN, lparam, PointerEvent::Button::primary);
        return 0;
      case WM_RBUTTONDOWN:
      case WM_RBUTTONUP:
        on_button(message == WM_RBUTTONDOWN, lparam, PointerEvent::Button::secondary);
        return 0;
      case WM_MBUTTONDOWN:
      case WM_MBUTTONUP:
        on_button(message == WM_MBUTTONDOWN, lparam, PointerEvent::Button::middle);
        return 0;
      case WM_CAPTURECHANGED:
        // Another window took the mouse while a button was held.
        if (pressed && reinterpret_cast<HWND>(lparam) != hwnd) {
          pressed = false;
          post_pointer(PointerEvent::Kind::cancel, 0, PointerEvent::Button::primary);
        }
        return 0;
      default:
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }
  }

  static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
      auto* self = static_cast<Impl*>(create->lpCreateParams);
      self->hwnd = hwnd;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Impl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, message, wparam, lparam);
    if (message == WM_NCDESTROY) {
      // The window is gone (destroyed by us or with its parent): present()
      // stops invalidating it and the destructor has nothing to destroy.
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      self->hwnd = nullptr;
      return DefWindowProcW(hwnd, message, wparam, lparam);
    }
    return self->handle(message, wparam, lparam);
  }

  static void register_class() {
    static std::once_flag once;
    std::call_once(once, [] {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof(wc);
      wc.lpfnWndProc = &Impl::window_proc;
      wc.hInstance = this_module();
      wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
      wc.lpszClassName = kClassName;
      RegisterClassExW(&wc);
    });
  }
};

Win32View::Win32View(EventLoop& ui_loop, HWND__* parent) : impl_(std::make_unique<Impl>(ui_loop)) {
  Impl::register_class();
  RECT client{};
  if (parent) GetClientRect(parent, &client);
  DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  CreateWindowExW(0, kClassName, L"", style, 0, 0, client.right - client.left, client.bottom - client.top, parent,
                  nullptr, this_module(), impl_.get());
  if (impl_->hwnd) impl_->post_metrics();
}

Win32View::~Win32View() {
  // Queued input and metrics for this view are dropped from here on.
  impl_->frames.close();
  if (impl_->hwnd) {
    RemovePropW(impl_->hwnd, kSettledFrameProperty);
    DestroyWindow(impl_->hwnd);
  }
}

HWND__* Win32View::hwnd() const { return impl_->hwnd; }

void Win32View::set_client(FrameClient* client) { impl_->frames.set_client(client); }

const WindowMetrics& Win32View::metrics() const { return impl_->frames.metrics(); }

int Win32View::frame_count() const { return impl_->frames.frame_count(); }

void Win32View::repaint() { impl_->frames.request_frame(); }

void Win32View::set_on_painted(std::function<void()> callback) { impl_->on_painted = std::move(callback); }

}  // namespace plovren
