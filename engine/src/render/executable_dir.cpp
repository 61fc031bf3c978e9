/*
 * Asks the system for the running program's own path and cuts it at the last slash. If no path is
 * obtained, the result is ".", the current directory.
 */
#include "executable_dir.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <vector>

namespace plovren::render {

std::string executable_dir() {
  std::string path;
#ifdef _WIN32
  std::vector<wchar_t> wide(32768);
  DWORD n = GetModuleFileNameW(nullptr, wide.data(), static_cast<DWORD>(wide.size()));
  if (n > 0) {
    // The first call only measures; since n is passed explicitly, no terminator is counted.
    int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(n), nullptr, 0, nullptr, nullptr);
    path.resize(static_cast<std::size_t>(bytes));
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(n), path.data(), bytes, nullptr, nullptr);
  }
#else
  std::vector<char> buffer(4096);
  // readlink adds no terminator, so the string is built from the returned count.
  ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n > 0) path.assign(buffer.data(), static_cast<std::size_t>(n));
#endif
  std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace plovren::render
