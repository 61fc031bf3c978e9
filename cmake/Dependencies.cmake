# Third-party code comes from Debian packages only (scripts/bootstrap installs them).
#
# The header-only libraries are exposed as interface targets. A MinGW build must
# never see the host's /usr/include (its libc headers would shadow MinGW's), so
# for Windows we make a build-local include folder that holds links to just the
# libraries we use.

set(PLOVREN_HEADER_LIBS asio asio.hpp nlohmann stb spdlog fmt)

if(WIN32)
  set(PLOVREN_SYSDEPS_INCLUDE ${CMAKE_BINARY_DIR}/sysdeps/include)
  file(MAKE_DIRECTORY ${PLOVREN_SYSDEPS_INCLUDE})
  foreach(entry ${PLOVREN_HEADER_LIBS})
    if(NOT EXISTS /usr/include/${entry})
      message(FATAL_ERROR "/usr/include/${entry} is missing: run scripts/bootstrap")
    endif()
    file(CREATE_LINK /usr/include/${entry} ${PLOVREN_SYSDEPS_INCLUDE}/${entry} SYMBOLIC)
  endforeach()
  set(dep_include ${PLOVREN_SYSDEPS_INCLUDE})
else()
  set(dep_include "")
endif()

function(plovren_header_lib name)
  add_library(plovren_dep_${name} INTERFACE)
  add_library(plovren::${name} ALIAS plovren_dep_${name})
  if(dep_include)
    target_include_directories(plovren_dep_${name} SYSTEM INTERFACE ${dep_include})
  endif()
  if(ARGN)
    target_compile_definitions(plovren_dep_${name} INTERFACE ${ARGN})
  endif()
endfunction()

plovren_header_lib(asio ASIO_STANDALONE ASIO_NO_DEPRECATED)
plovren_header_lib(json)
plovren_header_lib(stb)
# The Debian spdlog is configured for an external fmt; both are used header-only
# so that the MinGW build needs no compiled copy of either.
plovren_header_lib(spdlog FMT_HEADER_ONLY SPDLOG_HEADER_ONLY SPDLOG_FMT_EXTERNAL)

if(WIN32)
  target_link_libraries(plovren_dep_asio INTERFACE ws2_32 mswsock)
else()
  find_package(Threads REQUIRED)
  target_link_libraries(plovren_dep_asio INTERFACE Threads::Threads)
endif()

# The MinGW runtime DLLs are shipped beside every executable.
if(WIN32)
  set(PLOVREN_MINGW_RUNTIME_DLLS "")
  foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE dll_path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${dll_path}" OR NOT EXISTS "${dll_path}")
      message(FATAL_ERROR "MinGW runtime ${dll} not found")
    endif()
    list(APPEND PLOVREN_MINGW_RUNTIME_DLLS ${dll_path})
    file(COPY ${dll_path} DESTINATION ${PLOVREN_BIN_DIR})
  endforeach()
endif()

# GoogleTest: the Debian package has a native build; for MinGW we build it from
# the sources the same package installs under /usr/src/googletest.
if(PLOVREN_BUILD_TESTS)
  if(WIN32)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  else()
    find_package(GTest REQUIRED)
  endif()
endif()
