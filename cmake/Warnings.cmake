# Warnings and sanitizers shared by every target of the project.
add_library(plovren_warnings INTERFACE)
target_compile_options(plovren_warnings INTERFACE -Wall -Wextra -Wshadow)
# CI builds our own targets with warnings as errors (scripts/test sets it
# there); a developer's build only shows them.
option(PLOVREN_WERROR "Treat warnings in the project's own targets as errors" OFF)
if(PLOVREN_WERROR)
  target_compile_options(plovren_warnings INTERFACE -Werror)
endif()
if(WIN32)
  # Windows 7 is the oldest system we run on; newer calls are looked up at run time.
  target_compile_definitions(plovren_warnings INTERFACE
    _WIN32_WINNT=0x0601 WINVER=0x0601 NOMINMAX WIN32_LEAN_AND_MEAN UNICODE _UNICODE)
endif()
if(PLOVREN_SANITIZE AND PLOVREN_TSAN)
  message(FATAL_ERROR "PLOVREN_SANITIZE and PLOVREN_TSAN exclude each other: ThreadSanitizer cannot run with AddressSanitizer")
endif()
if(PLOVREN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(PLOVREN_TSAN)
  # -O1: ThreadSanitizer's checks make an unoptimised build too slow for the
  # tests' deadlines.
  # Asio's handler invocation is wrapped in fences, which ThreadSanitizer
  # does not model (GCC warns, -Wtsan); its threads synchronise through
  # mutexes, which it does.
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -O1 -Wno-tsan)
  add_link_options(-fsanitize=thread)
endif()
