/*
 * Prints an exception that reached it to stderr, rethrowing it to recover its type; one not
 * derived from std::exception prints as "unknown exception".
 */
#include "plovren/task.h"

#include <cstdio>
#include <exception>
#include <string>

namespace plovren {

void report_unhandled_async_error(std::exception_ptr error) noexcept {
  std::string what = "unknown exception";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  std::fprintf(stderr, "Unhandled exception in async task: %s\n", what.c_str());
  std::fflush(stderr);
}

}  // namespace plovren
