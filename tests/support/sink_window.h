#pragma once
// The window of the sink programs that typing tests type into: a top-level
// window with a single-line edit control that holds the focus, and the
// lines the programs print for the test.

#include <windows.h>

#include <string>

struct SinkWindow {
  HWND window = nullptr;
  HWND edit = nullptr;
  bool created() const { return window != nullptr && edit != nullptr; }
};

// Registers `class_name` and makes the window, titled `title`, with its
// edit control; the handles are null when that fails.
SinkWindow CreateSinkWindow(const wchar_t* class_name, const wchar_t* title);

// Brings the window to the front with the focus in its control, sets a
// timer (id 1) that fires after `timeout_ms`, and handles what is queued, so
// that activation and focus settle before the test types.
void FocusSinkWindow(const SinkWindow& sink, UINT timeout_ms);

// The control's text.
std::wstring EditText(HWND edit);

// Prints a line at once, for the test reading the output through a pipe.
void PrintLine(const std::string& line);

std::string Utf8(const std::wstring& text);
