# app.so: the application library the engine loads from the data folder
# (a DLL on Windows, kept under the same name), and the picture assets.
set(PLOVREN_DATA_DIR ${PLOVREN_BIN_DIR}/data)
set(PLOVREN_ASSET_DIR ${PLOVREN_DATA_DIR}/plovren_assets)

set(app_image_outputs "")
foreach(name icon_common_dialog_background.png icon_tip_logo.png)
  set(image ${CMAKE_CURRENT_SOURCE_DIR}/images/${name})
  set(output ${PLOVREN_ASSET_DIR}/images/${name})
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${image} ${output}
    DEPENDS ${image} VERBATIM)
  list(APPEND app_image_outputs ${output})
endforeach()
add_custom_target(app_images ALL DEPENDS ${app_image_outputs})

add_library(app SHARED ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
target_link_libraries(app PRIVATE korvel_app_core plovren_warnings)
set_target_properties(app PROPERTIES
  PREFIX "" SUFFIX ".so" OUTPUT_NAME app
  LIBRARY_OUTPUT_DIRECTORY ${PLOVREN_DATA_DIR}
  RUNTIME_OUTPUT_DIRECTORY ${PLOVREN_DATA_DIR})
add_dependencies(app app_images plovren_fonts)
