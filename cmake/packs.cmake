# Packs and catalogues: the archives that art comes in, read by libarchive
# (libarchive-dev); the catalogue of a batch, an SQLite database
# (libsqlite3-dev); the SHA-256 of each source, by nettle (nettle-dev); all
# found by pkg-config. tools/install-dependencies installs them. The default
# build links them as shared libraries; a fully static one
# (VORTANEX_STATIC_RUNTIME=FULL) links their archives and those they need
# (liblz4-dev, libzstd-dev, libacl1-dev, libxml2-dev, libicu-dev at the ci
# level of install-dependencies).
find_package(PkgConfig)
if(PkgConfig_FOUND)
  pkg_check_modules(VORTANEX_PACKS libarchive sqlite3 nettle)
endif()
if(NOT VORTANEX_PACKS_FOUND)
  message(FATAL_ERROR
    "libarchive, SQLite or nettle was not found: install the Debian packages "
    "libarchive-dev, libsqlite3-dev, nettle-dev and pkg-config (tools/install-dependencies does)")
endif()
add_library(vortanex_pack_libraries INTERFACE)
target_include_directories(vortanex_pack_libraries INTERFACE ${VORTANEX_PACKS_INCLUDE_DIRS})
if(VORTANEX_RUNTIME STREQUAL "FULL")
  target_link_libraries(vortanex_pack_libraries INTERFACE ${VORTANEX_PACKS_STATIC_LIBRARIES}
                        xml2 icui18n icuuc icudata lzma z m stdc++ dl)
else()
  target_link_libraries(vortanex_pack_libraries INTERFACE ${VORTANEX_PACKS_LIBRARIES})
endif()
