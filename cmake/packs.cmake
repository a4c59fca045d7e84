# Packs and catalogues: the archives that art comes in, read by libarchive
# (libarchive-dev); the catalogue of a batch, an SQLite database
# (libsqlite3-dev); the SHA-256 of each source, by nettle (nettle-dev); all
# found by pkg-config. tools/install-dependencies installs them.
#
# The default build is linked to nettle alone: libarchive and SQLite, which
# only packs and catalogues use, are loaded when the first pack or catalogue
# is opened (dlopen of their Debian sonames, src/pc/host_libraries.h), so that
# no other run pays for loading them (libarchive brings libxml2, ICU and the
# shared C++ runtime). Their headers are still needed: each function looked
# up is declared by them. A fully static build (VORTANEX_STATIC_RUNTIME=FULL),
# which cannot load a shared library, links the archives of all three and
# those they need (liblz4-dev, libzstd-dev, libacl1-dev, libxml2-dev,
# libicu-dev at the ci level of install-dependencies) and calls them directly.
find_package(PkgConfig)
if(PkgConfig_FOUND)
  pkg_check_modules(VORTANEX_PACKS libarchive sqlite3 nettle)
  pkg_check_modules(VORTANEX_NETTLE nettle)
endif()
if(NOT VORTANEX_PACKS_FOUND)
  message(FATAL_ERROR
    "libarchive, SQLite or nettle was not found: install the Debian packages "
    "libarchive-dev, libsqlite3-dev, nettle-dev and pkg-config (tools/install-dependencies does)")
endif()

# What the formats and the run modes are built with: the headers, and nettle
# and the dynamic loader, or in a fully static build the three libraries.
add_library(vortanex_pack_libraries INTERFACE)
target_include_directories(vortanex_pack_libraries INTERFACE ${VORTANEX_PACKS_INCLUDE_DIRS})
if(VORTANEX_RUNTIME STREQUAL "FULL")
  target_compile_definitions(vortanex_pack_libraries INTERFACE VORTANEX_LINKED_PACK_LIBRARIES=1)
  target_link_libraries(vortanex_pack_libraries INTERFACE ${VORTANEX_PACKS_STATIC_LIBRARIES}
                        xml2 icui18n icuuc icudata lzma z m stdc++ dl)
else()
  target_link_libraries(vortanex_pack_libraries INTERFACE ${VORTANEX_NETTLE_LIBRARIES})
endif()

# dlopen: in the C library itself since glibc 2.34, else in libdl.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles("#include <dlfcn.h>
int main() { return dlopen(\"x\", RTLD_LAZY) != nullptr; }" VORTANEX_DLOPEN_IN_LIBC)
add_library(vortanex_dynamic_loader INTERFACE)
if(NOT VORTANEX_DLOPEN_IN_LIBC)
  target_link_libraries(vortanex_dynamic_loader INTERFACE ${CMAKE_DL_LIBS})
endif()

# The tests make packs with libarchive's writer and read catalogues with
# SQLite: they are linked to both.
add_library(vortanex_pack_libraries_linked INTERFACE)
target_link_libraries(vortanex_pack_libraries_linked INTERFACE vortanex_pack_libraries)
if(NOT VORTANEX_RUNTIME STREQUAL "FULL")
  target_link_libraries(vortanex_pack_libraries_linked INTERFACE ${VORTANEX_PACKS_LIBRARIES})
endif()
