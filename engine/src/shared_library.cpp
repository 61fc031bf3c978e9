/*
 * Wraps the platform's loader behind one opaque handle: open stores it, symbol looks names up in
 * it, and close releases and nulls it, so later lookups give null and a second close does nothing.
 */
#include "shared_library.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "plovren/utf.h"

namespace plovren {

SharedLibrary::~SharedLibrary() = default;

bool SharedLibrary::open(const std::string& path, std::string& error) {
#ifdef _WIN32
  HMODULE module = LoadLibraryW(utf8_to_wide(path).c_str());
  if (!module) {
    error = "LoadLibraryW failed with error " + std::to_string(GetLastError());
    return false;
  }
  handle_ = module;
#else
  // RTLD_NOW resolves undefined symbols during the load, so a missing one fails here and not at a
  // later call.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = dlerror();
    error = why ? why : "dlopen failed";
    return false;
  }
#endif
  return true;
}

void* SharedLibrary::symbol(const char* name) const {
  if (!handle_) return nullptr;
#ifdef _WIN32
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
#else
  return dlsym(handle_, name);
#endif
}

void SharedLibrary::close() {
  if (!handle_) return;
#ifdef _WIN32
  FreeLibrary(static_cast<HMODULE>(handle_));
#else
  dlclose(handle_);
#endif
  handle_ = nullptr;
}

}  // namespace plovren
