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
if(PLOVREN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
