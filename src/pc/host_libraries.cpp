// Shared libraries of the host, loaded through the dynamic loader.
#include "pc/host_libraries.h"

#include "pc/fault_seams.h"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>

namespace {

// The reason a library cannot be had: what the loader said, and the package.
std::string explain_missing(const HostLibrary& library, const char* loader_text) {
    return std::string(library.soname) + " cannot be loaded (" + loader_text +
           "); install the Debian package " + library.package;
}

// Whether the fault seams make the library missing; the reason then, in the
// loader's words for a library that is not installed.
bool seam_hides(const HostLibrary& library, std::string& reason) {
    const char* hidden = fault_seams.unloadable_library;
    if (hidden == nullptr || std::strcmp(hidden, library.soname) != 0) return false;
    reason = explain_missing(library,
                             (std::string(library.soname) + ": " + std::strerror(ENOENT)).c_str());
    return true;
}

} // namespace

void* open_host_library(const HostLibrary& library, std::string& reason) {
    if (seam_hides(library, reason)) return nullptr;
    // Never unloaded: a library and those it loads are mapped once a run.
    void* handle = ::dlopen(library.soname, RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
    if (handle == nullptr) {
        const char* text = ::dlerror();
        reason = explain_missing(library, text != nullptr ? text : library.soname);
    }
    return handle;
}

bool check_linked_library(const HostLibrary& library, std::string& reason) {
    return !seam_hides(library, reason);
}

void* find_host_symbol(void* handle, const HostLibrary& library, const char* name,
                       std::string& reason) {
    ::dlerror();
    void* address = ::dlsym(handle, name);
    if (address == nullptr) {
        const char* text = ::dlerror();
        reason = explain_missing(library, text != nullptr ? text : name);
    }
    return address;
}

void close_host_library(void* handle) {
    if (handle != nullptr) ::dlclose(handle);
}
