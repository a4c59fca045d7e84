# Installation and the Debian package. `cmake --install build --prefix DIR`
# puts the program in DIR/bin and its manual page, compressed, in
# DIR/share/man/man1; the licence, the format guide and the changelog go to
# DIR/share/doc/vortanex. `cpack -G DEB` (run in the build folder) packs the
# same files into a .deb for /usr, the licence as the package's copyright
# file; it passes lintian (the CI runs it: tests/docs/package_test.sh).
include(GNUInstallDirs)

# The manual page and the changelog as Debian ships them: gzip -9, with no
# name or time stamp in the file, so that a build gives the same bytes.
find_program(VORTANEX_GZIP gzip REQUIRED)
set(VORTANEX_CHANGELOG ${PROJECT_SOURCE_DIR}/packaging/changelog)
file(STRINGS ${VORTANEX_CHANGELOG} VORTANEX_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT VORTANEX_CHANGELOG_TOP MATCHES "^vortanex \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog does not begin with version ${PROJECT_VERSION}: "
                      "add its entry")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VORTANEX_CHANGELOG})
set(VORTANEX_GZIPPED_PAGE ${PROJECT_BINARY_DIR}/vortanex.1.gz)
set(VORTANEX_GZIPPED_CHANGELOG ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${VORTANEX_GZIPPED_PAGE}
  COMMAND ${VORTANEX_GZIP} -9nc ${PROJECT_SOURCE_DIR}/man/vortanex.1 > ${VORTANEX_GZIPPED_PAGE}
  DEPENDS ${PROJECT_SOURCE_DIR}/man/vortanex.1 VERBATIM)
add_custom_command(OUTPUT ${VORTANEX_GZIPPED_CHANGELOG}
  COMMAND ${VORTANEX_GZIP} -9nc ${VORTANEX_CHANGELOG} > ${VORTANEX_GZIPPED_CHANGELOG}
  DEPENDS ${VORTANEX_CHANGELOG} VERBATIM)
add_custom_target(vortanex_packed_docs ALL
  DEPENDS ${VORTANEX_GZIPPED_PAGE} ${VORTANEX_GZIPPED_CHANGELOG})

# The copyright file: the program's licence, then the notice of the PC's
# fonts whose glyphs and files the program holds (LICENSE-fonts-pc).
file(READ ${PROJECT_SOURCE_DIR}/LICENSE VORTANEX_LICENCE_TEXT)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE-fonts-pc VORTANEX_FONT_LICENCE_TEXT)
set(VORTANEX_COPYRIGHT_FILE ${PROJECT_BINARY_DIR}/copyright)
file(WRITE ${VORTANEX_COPYRIGHT_FILE} "${VORTANEX_LICENCE_TEXT}\n${VORTANEX_FONT_LICENCE_TEXT}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/LICENSE-fonts-pc)

install(TARGETS vortanex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${VORTANEX_GZIPPED_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${VORTANEX_COPYRIGHT_FILE} ${VORTANEX_GZIPPED_CHANGELOG}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/formats.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME vortanex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The maintainer as Debian writes one: a name and an address.
set(VORTANEX_MAINTAINER "VORTANEX developers <vortanex@example.org>" CACHE STRING
    "The Maintainer field of the Debian package: NAME <ADDRESS>")
set(CPACK_PACKAGE_VENDOR "the VORTANEX developers")
set(CPACK_PACKAGE_CONTACT "${VORTANEX_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "show, capture and convert full-screen PC text pictures")
# The long description in lines of at most 80 characters, as Debian asks.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "VORTANEX shows, captures and converts full-screen PC text pictures of"
  "80 x 25 cells, each a CP437 character and a PC colour attribute. It reads"
  "display files (.PVX), colour-code text, ANSI text and the live screen,"
  "shows them on the terminal in colour or monochrome, and writes display"
  "files, colour-code text and PNG images, or prints the picture as coloured"
  "text. It runs headless where there is no terminal, so whole folders can"
  "be converted from scripts. It reads art packs (ZIP, LHA, 7z, tar) as"
  "folders, makes thumbnails and keeps a catalogue of a collection in SQLite.")
set(CPACK_RESOURCE_FILE_LICENSE ${VORTANEX_COPYRIGHT_FILE})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VORTANEX_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# libarchive and SQLite are loaded by dlopen (cmake/packs.cmake), which
# dpkg-shlibdeps does not see: the package names them itself, at the versions
# that their symbols files give for the functions the program looks up (those
# dpkg-shlibdeps gave when the program was linked to them). A fully static
# build holds them.
if(NOT VORTANEX_RUNTIME STREQUAL "FULL")
  set(VORTANEX_LOADED_DEPENDS "libarchive13 (>= 3.2.1), libsqlite3-0 (>= 3.7.14)")
endif()
find_program(VORTANEX_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VORTANEX_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${VORTANEX_LOADED_DEPENDS}")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6")
  if(VORTANEX_RUNTIME STREQUAL "OFF" OR VORTANEX_SANITIZE OR VORTANEX_FUZZ)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libstdc++6, libgcc-s1")
  endif()
  if(VORTANEX_LIBDEFLATE_LIBRARY MATCHES "\\.so")
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libdeflate0")
  endif()
  if(VORTANEX_ZLIB_LIBRARY MATCHES "\\.so")
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", zlib1g")
  endif()
  if(NOT VORTANEX_RUNTIME STREQUAL "FULL")
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${VORTANEX_LOADED_DEPENDS}, libnettle8")
  endif()
endif()
include(CPack)
