# Placeholder images: our own plain pictures for every image name the app uses,
# made from resources/images.txt into the bundle. No image is committed.

add_executable(make_placeholders ${CMAKE_SOURCE_DIR}/tools/make_placeholders.cpp
  ${CMAKE_SOURCE_DIR}/platform/graphics/FontConfig.cpp)
target_include_directories(make_placeholders PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(make_placeholders PRIVATE PkgConfig::CAIRO PkgConfig::PANGOCAIRO PkgConfig::FONTCONFIG JPEG::JPEG)
set_target_properties(make_placeholders PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(PAVO_PLACEHOLDERS_STAMP ${PAVO_RESOURCES_OUT}/.placeholders)
add_custom_command(
  OUTPUT ${PAVO_PLACEHOLDERS_STAMP}
  # Font caches live until exit; they are not leaks of ours.
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
          $<TARGET_FILE:make_placeholders> ${CMAKE_SOURCE_DIR}/resources/images.txt ${PAVO_RESOURCES_OUT}
  COMMAND ${CMAKE_COMMAND} -E touch ${PAVO_PLACEHOLDERS_STAMP}
  DEPENDS make_placeholders ${CMAKE_SOURCE_DIR}/resources/images.txt
  COMMENT "Making placeholder images"
  VERBATIM)
add_custom_target(pavo_placeholders ALL DEPENDS ${PAVO_PLACEHOLDERS_STAMP})
add_dependencies(pavo_resources pavo_placeholders)
