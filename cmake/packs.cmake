# Packs and catalogues: the archives that art comes in, read by libarchive
# (libarchive-dev); the catalogue of a batch, an SQLite database
# (libsqlite3-dev); the SHA-256 of each source, by nettle (nettle-dev).
# tools/install-dependencies installs them.
find_package(LibArchive)
if(NOT LibArchive_FOUND)
  message(FATAL_ERROR
    "libarchive was not found: install the Debian package libarchive-dev "
    "(tools/install-dependencies does)")
endif()
find_package(SQLite3)
if(NOT SQLite3_FOUND)
  message(FATAL_ERROR
    "SQLite was not found: install the Debian package libsqlite3-dev "
    "(tools/install-dependencies does)")
endif()
find_package(PkgConfig)
if(PkgConfig_FOUND)
  pkg_check_modules(NETTLE IMPORTED_TARGET nettle)
endif()
if(NOT NETTLE_FOUND)
  message(FATAL_ERROR
    "nettle was not found: install the Debian packages nettle-dev and pkg-config "
    "(tools/install-dependencies does)")
endif()
