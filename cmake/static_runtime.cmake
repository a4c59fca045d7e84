# VORTANEX_STATIC_RUNTIME: how the vortanex program links its runtime.
#   OFF  (default) shared libstdc++, libgcc and libc, as a distribution builds it
#   ON   libstdc++, libgcc, libdeflate and zlib linked in, libc still shared
#   FULL everything linked in (-static): nothing is loaded at start
# Starting a process with the shared C++ runtime costs more CPU than the whole
# conversion; docs/performance.md has the figures.
if(VORTANEX_STATIC_RUNTIME STREQUAL "FULL")
  if(VORTANEX_SANITIZE)
    message(FATAL_ERROR "VORTANEX_STATIC_RUNTIME=FULL cannot be combined with VORTANEX_SANITIZE")
  endif()
  target_link_options(vortanex PRIVATE -static)
elseif(VORTANEX_STATIC_RUNTIME)
  target_link_options(vortanex PRIVATE -static-libstdc++ -static-libgcc)
endif()
