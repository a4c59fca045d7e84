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
  ${PROJECT_SOURCE_DIR}/src/text/cp437.cpp)
target_include_directories(make_cp437_glyphs PRIVATE ${PROJECT_BINARY_DIR}/layers/text)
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
target_include_directories(vortanex_glyphs PRIVATE ${PROJECT_BINARY_DIR}/layers/formats)
target_link_libraries(vortanex_glyphs PRIVATE vortanex_build_options)

# The code pages other than 437 that SAUCE's font names name ("IBM VGA 850")
# are drawn with the console fonts of the Debian package console-data
# (GPL-2: LICENSE-console-data), taken as they stand where they are in the
# code page's own order (docs/formats.md tells how that was checked):
# make_code_page_glyphs reads them (zlib) and the code pages' characters
# from the C library's iconv into tables beside the CP437 glyphs.
set(VORTANEX_CONSOLE_FONTS /usr/share/consolefonts CACHE PATH
    "The folder of the console fonts, from the Debian package console-data")
# The fonts: code page, rows, file.
set(VORTANEX_CODE_PAGE_FONTS
  737 16 737.cp  737 14 737.cp  737 8 737.cp
  850 16 cp850-8x16.psf.gz  850 14 cp850-8x14.psf.gz  850 8 cp850-8x8.psf.gz
  857 16 cp857-8x16.psf.gz  857 14 cp857-8x14.psf.gz  857 8 cp857-8x8.psf.gz
  865 16 cp865-8x16.psf.gz  865 14 cp865-8x14.psf.gz  865 8 cp865-8x8.psf.gz
  866 16 cp866-8x16.psf.gz)
set(VORTANEX_CODE_PAGE_ARGUMENTS)
set(VORTANEX_CODE_PAGE_FILES)
list(LENGTH VORTANEX_CODE_PAGE_FONTS VORTANEX_CODE_PAGE_WORDS)
math(EXPR VORTANEX_CODE_PAGE_LAST "${VORTANEX_CODE_PAGE_WORDS} - 1")
foreach(at RANGE 0 ${VORTANEX_CODE_PAGE_LAST} 3)
  math(EXPR rows_at "${at} + 1")
  math(EXPR file_at "${at} + 2")
  list(GET VORTANEX_CODE_PAGE_FONTS ${at} code_page)
  list(GET VORTANEX_CODE_PAGE_FONTS ${rows_at} font_rows)
  list(GET VORTANEX_CODE_PAGE_FONTS ${file_at} font_file)
  if(NOT EXISTS ${VORTANEX_CONSOLE_FONTS}/${font_file})
    message(FATAL_ERROR
      "The font ${VORTANEX_CONSOLE_FONTS}/${font_file} is missing: install the Debian package "
      "console-data (tools/install-dependencies does), or name its folder with "
      "-DVORTANEX_CONSOLE_FONTS=...")
  endif()
  list(APPEND VORTANEX_CODE_PAGE_ARGUMENTS ${code_page} ${font_rows} ${VORTANEX_CONSOLE_FONTS}/${font_file})
  list(APPEND VORTANEX_CODE_PAGE_FILES ${VORTANEX_CONSOLE_FONTS}/${font_file})
endforeach()
list(REMOVE_DUPLICATES VORTANEX_CODE_PAGE_FILES)

add_executable(make_code_page_glyphs
  ${PROJECT_SOURCE_DIR}/tools/make_code_page_glyphs.cpp
  ${PROJECT_SOURCE_DIR}/src/text/cp437.cpp)
target_include_directories(make_code_page_glyphs PRIVATE ${PROJECT_BINARY_DIR}/layers/text
                           ${VORTANEX_ZLIB_INCLUDE_DIR})
target_link_libraries(make_code_page_glyphs PRIVATE vortanex_build_options ${VORTANEX_ZLIB_LIBRARY})

set(CODE_PAGE_GLYPHS_SOURCE ${PROJECT_BINARY_DIR}/generated/code_page_glyphs.cpp)
add_custom_command(
  OUTPUT ${CODE_PAGE_GLYPHS_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/generated
  COMMAND make_code_page_glyphs ${CODE_PAGE_GLYPHS_SOURCE} ${VORTANEX_CODE_PAGE_ARGUMENTS}
  DEPENDS make_code_page_glyphs ${VORTANEX_CODE_PAGE_FILES}
  COMMENT "Generating the glyphs of the code pages from the fonts in ${VORTANEX_CONSOLE_FONTS}"
  VERBATIM)
target_sources(vortanex_glyphs PRIVATE ${CODE_PAGE_GLYPHS_SOURCE})
