// The installer's custom action that closes the running program before its
// files are replaced or removed (an upgrade, a repair, an uninstall): every
// top-level window of the program's class whose process is the program is
// asked to close, as the user's click on its close button would (the relay
// finishes the barcode it is typing, stops listening and the process ends
// with 0), and the action waits for those processes to end. One that has
// not ended after kCloseLimit is ended by force, so that no file stays in
// use. It never fails the installation.
#include <windows.h>
#include <msiquery.h>

#include <cwchar>
#include <vector>

namespace {

constexpr wchar_t kWindowClassName[] = L"PLOVREN_RUNNER_WIN32_WINDOW";
constexpr wchar_t kProgramFile[] = L"korvel_ai_hid_plugin.exe";
constexpr DWORD kCloseLimitMs = 15000;

// The file name part of the process's image path is the program's.
bool IsProgram(DWORD process_id) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id);
  if (!process) return false;
  wchar_t path[MAX_PATH * 2] = {};
  DWORD size = MAX_PATH * 2;
  const bool read = QueryFullProcessImageNameW(process, 0, path, &size) != FALSE;
  CloseHandle(process);
  if (!read) return false;
  const wchar_t* name = std::wcsrchr(path, L'\\');
  return _wcsicmp(name ? name + 1 : path, kProgramFile) == 0;
}

struct Found {
  std::vector<HWND> windows;
  std::vector<DWORD> processes;
};

BOOL CALLBACK Collect(HWND window, LPARAM found_pointer) {
  auto& found = *reinterpret_cast<Found*>(found_pointer);
  wchar_t name[64] = {};
  if (!GetClassNameW(window, name, 64) || std::wcscmp(name, kWindowClassName) != 0) return TRUE;
  DWORD process_id = 0;
  GetWindowThreadProcessId(window, &process_id);
  if (!process_id || !IsProgram(process_id)) return TRUE;
  found.windows.push_back(window);
  found.processes.push_back(process_id);
  return TRUE;
}

void Log(MSIHANDLE install, const wchar_t* text) {
  MSIHANDLE record = MsiCreateRecord(1);
  MsiRecordSetStringW(record, 0, text);
  MsiProcessMessage(install, INSTALLMESSAGE_INFO, record);
  MsiCloseHandle(record);
}

}  // namespace

extern "C" __declspec(dllexport) UINT __stdcall CloseRunningCopy(MSIHANDLE install) {
  Found found;
  EnumWindows(Collect, reinterpret_cast<LPARAM>(&found));
  std::vector<HANDLE> processes;
  for (DWORD id : found.processes)
    if (HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, id)) processes.push_back(process);
  for (HWND window : found.windows) PostMessageW(window, WM_CLOSE, 0, 0);
  const DWORD start = GetTickCount();
  for (HANDLE process : processes) {
    const DWORD spent = GetTickCount() - start;
    if (WaitForSingleObject(process, spent < kCloseLimitMs ? kCloseLimitMs - spent : 0) != WAIT_OBJECT_0) {
      Log(install, L"CloseRunningCopy: the program did not end in time; ended by force");
      TerminateProcess(process, 1);
      WaitForSingleObject(process, 5000);
    }
    CloseHandle(process);
  }
  if (!found.windows.empty()) Log(install, L"CloseRunningCopy: the running program was closed");
  return ERROR_SUCCESS;
}
