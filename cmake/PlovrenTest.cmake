# plovren_add_test(NAME <name> SOURCES <files...> LIBS <targets...> LABELS <labels...>
#                  [TIMEOUT <seconds>] [WINDOWS_ONLY] [NATIVE_ONLY] [NETNS [LOOPBACK_ONLY]])
# One test executable, registered with ctest as one test. On the Windows build
# ctest starts it through Wine (the toolchain's emulator).
# NETNS: the test looks up the PC's address (and may listen on it), so it must
# not see the machine's interfaces. Natively it runs in a network namespace of
# its own (scripts/netns-run); under Wine the wineserver makes the sockets, so
# scripts/wine-netns-guard only lets it run where it and its wineserver are in
# such a namespace (scripts/test runs the whole Windows suite in one). The
# namespace has a LAN of its own (10.66.0.2, see scripts/netns-run), or, with
# LOOPBACK_ONLY (native tests only), none: the test makes its own.
function(plovren_add_test)
  cmake_parse_arguments(T "WINDOWS_ONLY;NATIVE_ONLY;NETNS;LOOPBACK_ONLY" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;WRAPPER" ${ARGN})
  if(T_WINDOWS_ONLY AND NOT WIN32)
    return()
  endif()
  if(T_NATIVE_ONLY AND WIN32)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main plovren_warnings)
  # Tests that draw text find the shipped fonts in the asset folder.
  add_dependencies(${T_NAME} plovren_fonts)
  if(T_WRAPPER)
    add_test(NAME ${T_NAME} COMMAND ${T_WRAPPER} $<TARGET_FILE:${T_NAME}> --gtest_color=no)
  elseif(T_NETNS AND WIN32)
    add_test(NAME ${T_NAME} COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine-netns-guard $<TARGET_FILE:${T_NAME}> --gtest_color=no)
  elseif(T_NETNS AND T_LOOPBACK_ONLY)
    add_test(NAME ${T_NAME} COMMAND ${PROJECT_SOURCE_DIR}/scripts/netns-run --loopback-only $<TARGET_FILE:${T_NAME}>
                                    --gtest_color=no)
  elseif(T_NETNS)
    add_test(NAME ${T_NAME} COMMAND ${PROJECT_SOURCE_DIR}/scripts/netns-run $<TARGET_FILE:${T_NAME}> --gtest_color=no)
  else()
    add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_color=no)
  endif()
  set(labels ${T_LABELS})
  if(WIN32)
    list(APPEND labels wine)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${labels}" TIMEOUT ${T_TIMEOUT})
endfunction()
