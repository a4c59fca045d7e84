# Pictures out of the screen (src/picture): PNG images, thumbnails and
# coloured text. tools/install-dependencies installs the packages they need.
# PNG images and thumbnails are compressed by libdeflate (libdeflate-dev)
# where their rows fit in memory and by zlib's streaming (zlib1g-dev) above
# that; the PNG writer (src/formats/picture/png_writer.cpp) writes the chunks around
# them. The default build (CXX) and OFF link both as shared libraries, as a
# distribution expects; with VORTANEX_STATIC_RUNTIME ON or FULL they are
# linked in from the static archives that libdeflate-dev and zlib1g-dev ship,
# so that a run of the program loads two libraries fewer.

# Finds a compressor's header and library (VAR_INCLUDE_DIR, VAR_LIBRARY),
# its static archive first with a static runtime, or stops, naming its
# Debian package.
function(vortanex_find_compressor var what header archive name package)
  find_path(${var}_INCLUDE_DIR ${header})
  if(VORTANEX_RUNTIME STREQUAL "ON" OR VORTANEX_RUNTIME STREQUAL "FULL")
    find_library(${var}_LIBRARY NAMES ${archive} ${name})
  else()
    find_library(${var}_LIBRARY NAMES ${name})
  endif()
  if(NOT ${var}_INCLUDE_DIR OR NOT ${var}_LIBRARY)
    message(FATAL_ERROR "${what} was not found: install the Debian package ${package} "
                        "(tools/install-dependencies does)")
  endif()
endfunction()
vortanex_find_compressor(VORTANEX_LIBDEFLATE libdeflate libdeflate.h libdeflate.a deflate libdeflate-dev)
vortanex_find_compressor(VORTANEX_ZLIB zlib zlib.h libz.a z zlib1g-dev)
add_library(vortanex_compressors INTERFACE)
target_include_directories(vortanex_compressors SYSTEM INTERFACE
                           ${VORTANEX_LIBDEFLATE_INCLUDE_DIR} ${VORTANEX_ZLIB_INCLUDE_DIR})
target_link_libraries(vortanex_compressors INTERFACE
                      ${VORTANEX_LIBDEFLATE_LIBRARY} ${VORTANEX_ZLIB_LIBRARY})

# The glyphs are the PC's ROM fonts as the Debian package fonts-pc ships
# them (the Ultimate Oldschool PC Font Pack, CC BY-SA 4.0: LICENSE-fonts-pc),
# outline fonts of whole pixels that make_cp437_glyphs rasterises with
# FreeType (libfreetype-dev) into tables in CP437 order, and into the order
# of each code page of VORTANEX_CODE_PAGES (the glyphs 0x80 to 0xFF of the
# characters that the C library's iconv gives their codes).
set(VORTANEX_PC_FONTS /usr/share/fonts/pc CACHE PATH
    "The folder of the Px IBM fonts, from the Debian package fonts-pc")
# The fonts: the C++ name of each table, its file, its cell in pixels.
set(VORTANEX_ROM_FONTS
  VGA8_FONT Px_IBM_VGA8.ttf 8x16
  VGA9_FONT Px_IBM_VGA9.ttf 9x16
  EGA8_FONT Px_IBM_EGA8.ttf 8x14
  CGA_FONT Px_IBM_CGA.ttf 8x8)
# The code pages of SAUCE's font names ("IBM VGA 850") whose every
# character has a glyph in each of these fonts; 720, 864, KAM and MAZ have
# not (docs/formats.md, "The code pages").
set(VORTANEX_CODE_PAGES
  737 775 850 852 855 857 858 860 861 862 863 865 866 869 872 MIK)
set(VORTANEX_ROM_FONT_ARGUMENTS)
foreach(code_page ${VORTANEX_CODE_PAGES})
  list(APPEND VORTANEX_ROM_FONT_ARGUMENTS --code-page ${code_page})
endforeach()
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

# The generator is built from the code-page table, FreeType and the C
# library's iconv alone.
add_executable(make_cp437_glyphs
  ${PROJECT_SOURCE_DIR}/tools/make_cp437_glyphs.cpp
  ${PROJECT_SOURCE_DIR}/src/text/cp437.cpp)
target_include_directories(make_cp437_glyphs PRIVATE ${PROJECT_BINARY_DIR}/layers/text)
target_link_libraries(make_cp437_glyphs PRIVATE vortanex_build_options Freetype::Freetype)

set(CP437_GLYPHS_SOURCE ${PROJECT_BINARY_DIR}/generated/cp437_glyphs.cpp)
add_custom_command(
  OUTPUT ${CP437_GLYPHS_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/generated
  COMMAND make_cp437_glyphs ${CP437_GLYPHS_SOURCE} ${VORTANEX_ROM_FONT_ARGUMENTS}
  DEPENDS make_cp437_glyphs ${VORTANEX_ROM_FONT_FILES}
  COMMENT "Generating the glyphs of CP437 and the other code pages from the fonts in ${VORTANEX_PC_FONTS}"
  VERBATIM)

# The glyphs in a library of their own, which the program's modules link.
add_library(vortanex_glyphs STATIC ${CP437_GLYPHS_SOURCE})
target_include_directories(vortanex_glyphs PRIVATE ${PROJECT_BINARY_DIR}/layers/formats)
target_link_libraries(vortanex_glyphs PRIVATE vortanex_build_options)
