# Version details for the Windows program files: one VERSIONINFO resource per
# executable or DLL, made from the project's version (the top CMakeLists.txt),
# which the installer uses too (scripts/package reads it from the cache).
#   plovren_version_resource(<target> [DESCRIPTION <text>])
# The description defaults to the product name.
if(NOT WIN32)
  return()
endif()
enable_language(RC)

set(PLOVREN_PRODUCT_NAME "岚石AI助手")
set(PLOVREN_COMPANY_NAME "korvel_ai_hid_plugin")

function(plovren_version_resource target)
  cmake_parse_arguments(V "" "DESCRIPTION" "" ${ARGN})
  set(version_description "${PLOVREN_PRODUCT_NAME}")
  if(V_DESCRIPTION)
    set(version_description "${V_DESCRIPTION}")
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(version_file_type VFT_APP)
  else()
    set(version_file_type VFT_DLL)
  endif()
  # The file's own name as the linker makes it (prefix, output name, suffix).
  set(version_internal_name "$<TARGET_FILE_BASE_NAME:${target}>")
  set(version_file_name "$<TARGET_FILE_NAME:${target}>")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/version.rc.in ${rc}.in @ONLY)
  file(GENERATE OUTPUT ${rc} INPUT ${rc}.in TARGET ${target})
  target_sources(${target} PRIVATE ${rc})
endfunction()
