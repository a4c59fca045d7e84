# Pictures out of the screen (src/picture): PNG images, encoded by libpng, and
# coloured text. tools/install-dependencies installs the packages they need.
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
# The glyphs are the PC's ROM fonts as the Debian package fonts-pc ships
# them (the Ultimate Oldschool PC Font Pack, CC BY-SA 4.0: LICENSE-fonts-pc),
# outline fonts of whole pixels that make_cp437_glyphs rasterises with
# FreeType (libfreetype-dev) into tables in CP437 order.
set(VORTANEX_PC_FONTS /usr/share/fonts/pc CACHE PATH
    "The folder of the Px IBM fonts, from the Debian package fonts-pc")
# The fonts: the C++ name of each table, its file, its cell in pixels.
set(VORTANEX_ROM_FONTS
  VGA8_FONT Px_IBM_VGA8.ttf 8x16
  VGA9_FONT Px_IBM_VGA9.ttf 9x16
  EGA8_FONT Px_IBM_EGA8.ttf 8x14
  CGA_FONT Px_IBM_CGA.ttf 8x8)
set(VORTANEX_ROM_FONT_ARGUMENTS)
set(VORTANEX_ROM_FONT_FILES)
list(LENGTH VORTANEX_ROM_FONTS VORTANEX_ROM_FONT_WORDS)
math(EXPR VORTANEX_ROM_FONT_LAST "${VORTANEX_ROM_FONT_WORDS} - 1")
foreach(at RANGE 0 ${VORTANEX_ROM_FONT_LAST} 3)
  math(EXPR file_at "${at} + 1")
  math(EXPR size_at "${at} + 2")
  list(GET VORTANEX_ROM_FONTS ${at} font_name)
  list(GET VORTANEX_ROM_FONTS ${file_at} font_file)
  list(GET VORTANEX_ROM_FONTS ${size_at} font_cell)
  if(NOT EXISTS ${VORTANEX_PC_FONTS}/${font_file})
    message(FATAL_ERROR
      "The font ${VORTANEX_PC_FONTS}/${font_file} is missing: install the Debian package "
      "fonts-pc (tools/install-dependencies does), or name its folder with -DVORTANEX_PC_FONTS=...")
  endif()
  list(APPEND VORTANEX_ROM_FONT_ARGUMENTS ${font_name} ${VORTANEX_PC_FONTS}/${font_file} ${font_cell})
  list(APPEND VORTANEX_ROM_FONT_FILES ${VORTANEX_PC_FONTS}/${font_file})
endforeach()
find_package(Freetype)
if(NOT FREETYPE_FOUND)
  message(FATAL_ERROR
    "FreeType was not found: install the Debian package libfreetype-dev "
    "(tools/install-dependencies does)")
endif()

# The generator is built from the code-page table and FreeType alone.
add_executable(make_cp437_glyphs
  ${PROJECT_SOURCE_DIR}/tools/make_cp437_glyphs.cpp
  ${PROJECT_SOURCE_DIR}/src/pc/cp437.cpp)
target_include_directories(make_cp437_glyphs PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(make_cp437_glyphs PRIVATE vortanex_build_options Freetype::Freetype)

set(CP437_GLYPHS_SOURCE ${PROJECT_BINARY_DIR}/generated/cp437_glyphs.cpp)
add_custom_command(
  OUTPUT ${CP437_GLYPHS_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/generated
  COMMAND make_cp437_glyphs ${CP437_GLYPHS_SOURCE} ${VORTANEX_ROM_FONT_ARGUMENTS}
  DEPENDS make_cp437_glyphs ${VORTANEX_ROM_FONT_FILES}
  COMMENT "Generating the CP437 glyphs from the fonts in ${VORTANEX_PC_FONTS}"
  VERBATIM)

# The glyphs in a library of their own, which the program's modules link.
add_library(vortanex_glyphs STATIC ${CP437_GLYPHS_SOURCE})
target_include_directories(vortanex_glyphs PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(vortanex_glyphs PRIVATE vortanex_build_options)
