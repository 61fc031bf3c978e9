#pragma once
// Lines on standard error that never hold the caller up.
//
// A program whose standard error is a pipe that nobody reads would block in
// its next write once the pipe is full, and with it the loop that wrote.
// write_console_line() does not wait there on POSIX systems: a line the
// stream cannot take at once is dropped and counted, and the count is
// written ahead of the next line that goes through. (Windows: see the FIXME
// in its implementation.) Lines go out whole, in order, one write each; a
// line longer than a pipe's atomic write (512 bytes on every system) is cut
// to fit. Safe from any thread.

#include <string_view>

namespace plovren {

// True when the line was written (or handed to the writer), false when it
// was dropped.
bool write_console_line(std::string_view line) noexcept;

}  // namespace plovren
