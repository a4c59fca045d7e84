# The built-in help screens. make_help_images draws the editable pictures in
# src/formats/display with the project's own colour-code renderer, packs and scrambles
# them, and writes the stored images as a generated source. The generator is
# built from just the sources it needs, so that it never depends on the
# library that holds what it generates.
add_executable(make_help_images
  ${PROJECT_SOURCE_DIR}/tools/help/make_help_images.cpp
  ${PROJECT_SOURCE_DIR}/tools/help/record_packer.cpp
  ${PROJECT_SOURCE_DIR}/src/formats/display/screen_scramble.cpp
  ${PROJECT_SOURCE_DIR}/src/formats/colortext/color_text.cpp)
target_include_directories(make_help_images PRIVATE ${PROJECT_SOURCE_DIR}/tools
                           ${PROJECT_BINARY_DIR}/layers/formats)
target_link_libraries(make_help_images PRIVATE vortanex_pc vortanex_text)

set(HELP_COLOUR_PICTURE ${PROJECT_SOURCE_DIR}/src/formats/display/help_colour.txt)
set(HELP_MONOCHROME_PICTURE ${PROJECT_SOURCE_DIR}/src/formats/display/help_monochrome.txt)
set(HELP_IMAGES_SOURCE ${PROJECT_BINARY_DIR}/generated/help_images.cpp)
add_custom_command(
  OUTPUT ${HELP_IMAGES_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/generated
  COMMAND make_help_images ${HELP_COLOUR_PICTURE} ${HELP_MONOCHROME_PICTURE} ${HELP_IMAGES_SOURCE}
  DEPENDS make_help_images ${HELP_COLOUR_PICTURE} ${HELP_MONOCHROME_PICTURE}
  COMMENT "Generating the stored help screens"
  VERBATIM)

# The stored images in a library of their own, which the program's modules link.
add_library(vortanex_help_images STATIC ${HELP_IMAGES_SOURCE})
target_include_directories(vortanex_help_images PRIVATE ${PROJECT_BINARY_DIR}/layers/formats)
target_link_libraries(vortanex_help_images PRIVATE vortanex_build_options)
