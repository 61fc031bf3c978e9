#pragma once
// Loads a shared library by path (LoadLibraryW / dlopen) and finds symbols.

#include <string>

namespace plovren {

class SharedLibrary {
 public:
  SharedLibrary() = default;
  ~SharedLibrary();  // leaves the library loaded unless close() was called
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // path is UTF-8. On failure returns false and describes why in error.
  bool open(const std::string& path, std::string& error);
  void* symbol(const char* name) const;
  void close();

 private:
  void* handle_ = nullptr;
};

}  // namespace plovren
