/*
 * Reads the desktop as it is at the moment of the call and keeps nothing between calls, so an
 * answer ages as soon as the focus moves. whyInputIsRefused goes from the outside in: the input
 * desktop, then the foreground window, then the integrity levels of the two processes, and the
 * first cause that fits is returned.
 */
#include "service/input_target.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

// Pads to four digits: 0x10 gives "0x0010". The longest result, ten characters and the NUL, fits
// the buffer.
std::string hex(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04lX", static_cast<unsigned long>(value));
  return text;
}

// The mandatory integrity level of a process's token (0x2000 medium, 0x3000
// high, i.e. run as administrator); absent when the token may not be read.
std::optional<DWORD> integrityOf(HANDLE process) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return std::nullopt;
  std::optional<DWORD> level;
  DWORD size = 0;
  // Called without a buffer only to learn the size; 28 bytes then give (28 + 7) / 8 = 4 units.
  GetTokenInformation(token, TokenIntegrityLevel, nullptr, 0, &size);
  // Eight-byte units: the label starts with a pointer.
  std::vector<std::uint64_t> buffer((size + 7) / 8);
  if (size != 0 && GetTokenInformation(token, TokenIntegrityLevel, buffer.data(), size, &size)) {
    const auto* label = reinterpret_cast<const TOKEN_MANDATORY_LABEL*>(buffer.data());
    const UCHAR count = *GetSidSubAuthorityCount(label->Label.Sid);
    // The level is the SID's last sub-authority; the count check keeps the index from wrapping
    // below zero.
    if (count > 0) level = *GetSidSubAuthority(label->Label.Sid, count - 1u);
  }
  CloseHandle(token);
  return level;
}

}  // namespace

bool foregroundIsOurs() {
  HWND foreground = GetForegroundWindow();
  if (!foreground) return false;
  DWORD process = 0;
  GetWindowThreadProcessId(foreground, &process);
  return process == GetCurrentProcessId();
}

KeyRefusal whyInputIsRefused() {
  using Cause = KeyRefusal::Cause;
  HDESK input = OpenInputDesktop(0, FALSE, DESKTOP_READOBJECTS);
  if (!input)
    return {Cause::otherDesktop, "the input desktop may not be opened (error " + std::to_string(GetLastError()) + ")"};
  wchar_t name[64] = {};
  DWORD needed = 0;
  // One character less than the array holds is offered, so the zeroed last one still ends the
  // name.
  const bool named = GetUserObjectInformationW(input, UOI_NAME, name, sizeof name - sizeof name[0], &needed);
  CloseDesktop(input);
  // The comparison ignores case. A name that could not be read decides nothing, and the window is
  // checked next.
  if (named && CompareStringOrdinal(name, -1, L"Default", -1, TRUE) != CSTR_EQUAL)
    return {Cause::otherDesktop, "the input desktop is not the user's"};

  HWND foreground = GetForegroundWindow();
  if (!foreground) return {Cause::otherDesktop, "no window has the input"};
  DWORD process = 0;
  GetWindowThreadProcessId(foreground, &process);
  if (process == GetCurrentProcessId()) return {Cause::ownWindow, {}};

  const auto ours = integrityOf(GetCurrentProcess());
  std::optional<DWORD> theirs;
  if (HANDLE target = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process)) {
    theirs = integrityOf(target);
    CloseHandle(target);
  }
  // With ours 0x2000, a target at 0x3000 counts as elevated; one at 0x2000 does not explain the
  // refusal and gives unknown.
  if (ours && theirs) {
    if (*theirs > *ours)
      return {Cause::elevatedTarget, "integrity level " + hex(*theirs) + " above ours, " + hex(*ours)};
    return {Cause::unknown, "integrity level " + hex(*theirs) + ", ours " + hex(*ours)};
  }
  return {Cause::elevatedTarget, "process " + std::to_string(process) + " lets nobody read its rights"};
}
