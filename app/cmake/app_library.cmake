# app.so: the application library the engine loads from the data folder
# (a DLL on Windows, kept under the same name), and the picture assets.
set(PLOVREN_DATA_DIR ${PLOVREN_BIN_DIR}/data)
set(PLOVREN_ASSET_DIR ${PLOVREN_DATA_DIR}/plovren_assets)

file(GLOB app_images CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/images/*.png)
set(app_image_outputs "")
foreach(image ${app_images})
  get_filename_component(name ${image} NAME)
  set(output ${PLOVREN_ASSET_DIR}/images/${name})
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${image} ${output}
    DEPENDS ${image} VERBATIM)
  list(APPEND app_image_outputs ${output})
endforeach()
add_custom_target(app_images ALL DEPENDS ${app_image_outputs})

file(GLOB app_entry_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/main*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/entry*.cpp)
if(app_entry_sources)
  add_library(app SHARED ${app_entry_sources})
  target_link_libraries(app PRIVATE korvel_app_core plovren_warnings)
  set_target_properties(app PROPERTIES
    PREFIX "" SUFFIX ".so" OUTPUT_NAME app
    LIBRARY_OUTPUT_DIRECTORY ${PLOVREN_DATA_DIR}
    RUNTIME_OUTPUT_DIRECTORY ${PLOVREN_DATA_DIR})
  add_dependencies(app app_images)
endif()
