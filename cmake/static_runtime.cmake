# VORTANEX_STATIC_RUNTIME: how the vortanex program links its runtime.
#   CXX  (default) libstdc++ and libgcc linked in; libdeflate, zlib and libc
#        shared, the libraries that a distribution updates on their own
#   OFF  shared libstdc++, libgcc, libdeflate, zlib and libc
#   ON   libstdc++, libgcc, libdeflate and zlib linked in, libc still shared
#   FULL everything linked in (-static): nothing is loaded at start
# Loading and relocating the shared C++ runtime costs more CPU than a whole
# conversion (docs/performance.md has the figures), and nothing else of the
# program's start comes near it: CXX takes that away and leaves the C
# libraries to the system. With the sanitizers or the fuzzer, CXX links the
# shared runtime: their own runtimes take over operator new and delete, which
# a C++ runtime linked into the program would keep from them.
if(VORTANEX_RUNTIME STREQUAL "FULL")
  if(VORTANEX_SANITIZE)
    message(FATAL_ERROR "VORTANEX_STATIC_RUNTIME=FULL cannot be combined with VORTANEX_SANITIZE")
  endif()
  target_link_options(vortanex PRIVATE -static)
elseif(VORTANEX_RUNTIME STREQUAL "ON")
  target_link_options(vortanex PRIVATE -static-libstdc++ -static-libgcc)
elseif(VORTANEX_RUNTIME STREQUAL "CXX" AND NOT VORTANEX_SANITIZE AND NOT VORTANEX_FUZZ)
  target_link_options(vortanex PRIVATE -static-libstdc++ -static-libgcc)
endif()
