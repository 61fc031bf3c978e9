#include "child_process.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// A pipe whose write end the child inherits and whose read end stays here.
bool MakePipe(HANDLE& read_end, HANDLE& write_end) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return false;
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  return true;
}

}  // namespace

ChildProcess::Reader ChildProcess::StartReader(HANDLE pipe) {
  Reader reader;
  std::packaged_task<void()> task([pipe, stream = reader.stream] {
    char buffer[4096];
    DWORD count = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &count, nullptr) && count > 0) stream->text.append(buffer, count);
    CloseHandle(pipe);
  });
  reader.done = task.get_future();
  // Detached: WaitForReaders bounds the wait through the future instead of a join.
  std::thread(std::move(task)).detach();
  return reader;
}

ChildProcess::ChildProcess(const std::wstring& program, const std::wstring& command_line) {
  HANDLE output_read = nullptr, output_write = nullptr, error_read = nullptr, error_write = nullptr;
  if (!MakePipe(output_read, output_write) || !MakePipe(error_read, error_write)) {
    start_error_ = "CreatePipe failed: " + std::to_string(GetLastError());
    return;
  }
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE input =
      CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output_write;
  startup.hStdError = error_write;
  PROCESS_INFORMATION info{};
  // CreateProcessW may write into the command line, so it gets a copy.
  std::vector<wchar_t> line(command_line.begin(), command_line.end());
  line.push_back(L'\0');
  start_time_ = std::chrono::steady_clock::now();
  const BOOL created =
      CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info);
  const DWORD error = GetLastError();
  // Only the child may hold the write ends, or the reads would never end.
  CloseHandle(output_write);
  CloseHandle(error_write);
  if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
  if (!created) {
    start_error_ = "CreateProcessW failed: " + std::to_string(error);
    CloseHandle(output_read);
    CloseHandle(error_read);
    return;
  }
  CloseHandle(info.hThread);
  process_ = info.hProcess;
  id_ = info.dwProcessId;
  Reader output = StartReader(output_read);
  Reader errors = StartReader(error_read);
  output_ = output.stream;
  errors_ = errors.stream;
  output_done_ = std::move(output.done);
  errors_done_ = std::move(errors.done);
}

ChildProcess::~ChildProcess() {
  if (!process_) return;
  if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_, 255);
    WaitForSingleObject(process_, 10000);
  }
  CloseHandle(process_);
}

bool ChildProcess::WaitForReaders(std::chrono::steady_clock::time_point deadline) {
  return output_done_.wait_until(deadline) == std::future_status::ready &&
         errors_done_.wait_until(deadline) == std::future_status::ready;
}

bool ChildProcess::WaitForExit(std::chrono::milliseconds timeout) {
  if (!process_) return false;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  if (WaitForSingleObject(process_, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) return false;
  // The pipes close with the process, so the readers end right after it;
  // a little time beyond the deadline keeps a late last read from failing the wait.
  if (!WaitForReaders(std::max(deadline, std::chrono::steady_clock::now() + std::chrono::seconds(5)))) return false;
  GetExitCodeProcess(process_, &exit_code_);
  return true;
}
