# Pictures out of the screen (src/picture): PNG images, encoded by libpng, and
# coloured text. The PNG glyphs are GNU Unifont's 8 x 16 glyphs: the build
# reads the font file that the Debian package unifont installs, and
# make_cp437_glyphs turns it into a table in CP437 order through the
# program's own code-page table. .ci/install-tools installs both packages.
find_package(PNG)
if(NOT PNG_FOUND)
  message(FATAL_ERROR
    "libpng was not found: install the Debian package libpng-dev (.ci/install-tools does)")
endif()
set(VORTANEX_GLYPH_FONT /usr/share/unifont/unifont.hex CACHE FILEPATH
    "GNU Unifont in .hex form, from the Debian package unifont")
if(NOT EXISTS ${VORTANEX_GLYPH_FONT})
  message(FATAL_ERROR
    "The font ${VORTANEX_GLYPH_FONT} is missing: install the Debian package unifont "
    "(.ci/install-tools does), or name the file with -DVORTANEX_GLYPH_FONT=...")
endif()

file(GLOB VORTANEX_PICTURE_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/picture/*.cpp)
target_sources(vortanex_core PRIVATE ${VORTANEX_PICTURE_SOURCES})
target_link_libraries(vortanex_core PUBLIC PNG::PNG)

# The generator is built from the code-page table alone.
add_executable(make_cp437_glyphs
  ${PROJECT_SOURCE_DIR}/tools/make_cp437_glyphs.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/cp437.cpp)
target_include_directories(make_cp437_glyphs PRIVATE ${PROJECT_SOURCE_DIR}/src)

set(CP437_GLYPHS_SOURCE ${PROJECT_BINARY_DIR}/generated/cp437_glyphs.cpp)
add_custom_command(
  OUTPUT ${CP437_GLYPHS_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/generated
  COMMAND make_cp437_glyphs ${VORTANEX_GLYPH_FONT} ${CP437_GLYPHS_SOURCE}
  DEPENDS make_cp437_glyphs ${VORTANEX_GLYPH_FONT}
  COMMENT "Generating the CP437 glyphs from ${VORTANEX_GLYPH_FONT}"
  VERBATIM)
add_library(vortanex_glyphs STATIC ${CP437_GLYPHS_SOURCE})
target_include_directories(vortanex_glyphs PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(vortanex_core PUBLIC vortanex_glyphs)

# The tests read the font themselves, to check the glyphs in the images.
if(VORTANEX_TESTS)
  function(vortanex_set_picture_test_font)
    if(TARGET vortanex_tests)
      target_compile_definitions(vortanex_tests PRIVATE
        VORTANEX_GLYPH_FONT="${VORTANEX_GLYPH_FONT}")
    endif()
  endfunction()
  cmake_language(DEFER CALL vortanex_set_picture_test_font)
endif()
