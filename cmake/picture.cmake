# Pictures out of the screen (src/picture): PNG images, encoded by libpng, and
# coloured text. The PNG glyphs are GNU Unifont's 8 x 16 glyphs: the build
# reads the font file that the Debian package unifont installs, and
# make_cp437_glyphs turns it into a table in CP437 order through the
# program's own code-page table. .ci/install-tools installs both packages.
# The default build links libpng and zlib as shared libraries, as a
# distribution expects; with VORTANEX_STATIC_RUNTIME ON or FULL they are
# linked in from the static archives that libpng-dev and zlib1g-dev ship, so
# that a run of the program loads two libraries fewer.
if(VORTANEX_RUNTIME STREQUAL "ON" OR VORTANEX_RUNTIME STREQUAL "FULL")
  set(VORTANEX_SHARED_SUFFIXES ${CMAKE_FIND_LIBRARY_SUFFIXES})
  set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
  find_package(PNG QUIET)
  set(CMAKE_FIND_LIBRARY_SUFFIXES ${VORTANEX_SHARED_SUFFIXES})
  if(NOT PNG_FOUND AND NOT VORTANEX_RUNTIME STREQUAL "FULL")
    foreach(cached PNG_LIBRARY_RELEASE PNG_LIBRARY_DEBUG ZLIB_LIBRARY_RELEASE ZLIB_LIBRARY_DEBUG)
      unset(${cached} CACHE)
    endforeach()
    find_package(PNG)
  endif()
else()
  find_package(PNG)
endif()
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

# The generator is built from the code-page table alone.
add_executable(make_cp437_glyphs
  ${PROJECT_SOURCE_DIR}/tools/make_cp437_glyphs.cpp
  ${PROJECT_SOURCE_DIR}/src/pc/cp437.cpp)
target_include_directories(make_cp437_glyphs PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(make_cp437_glyphs PRIVATE vortanex_build_options)

set(CP437_GLYPHS_SOURCE ${PROJECT_BINARY_DIR}/generated/cp437_glyphs.cpp)
add_custom_command(
  OUTPUT ${CP437_GLYPHS_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/generated
  COMMAND make_cp437_glyphs ${VORTANEX_GLYPH_FONT} ${CP437_GLYPHS_SOURCE}
  DEPENDS make_cp437_glyphs ${VORTANEX_GLYPH_FONT}
  COMMENT "Generating the CP437 glyphs from ${VORTANEX_GLYPH_FONT}"
  VERBATIM)

# The glyphs in a library of their own, which the program's modules link.
add_library(vortanex_glyphs STATIC ${CP437_GLYPHS_SOURCE})
target_include_directories(vortanex_glyphs PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(vortanex_glyphs PRIVATE vortanex_build_options)
