// Shared libraries of the host that the program loads when it first needs
// them (dlopen) rather than at its start, so that a run that needs none of
// them does not pay for loading them. A program linked to them (a fully
// static build) checks them the same way, and the fault seams can make one
// missing in either.
#pragma once

#include <string>

// A library as Debian ships it: its soname, and the package that holds it.
struct HostLibrary {
    const char* soname;
    const char* package;
};

// Opens a library (found again when it is open already; it stays loaded
// once closed, for the next open); null with the reason, which names the
// library and its package, when it cannot be loaded.
void* open_host_library(const HostLibrary& library, std::string& reason);
// The check of a library that the program is linked to: true, unless the
// fault seams make it missing (false with the reason, as for a library that
// cannot be loaded).
bool check_linked_library(const HostLibrary& library, std::string& reason);
// The address of one of an open library's symbols; null with the reason
// when the library has no such symbol.
void* find_host_symbol(void* handle, const HostLibrary& library, const char* name,
                       std::string& reason);
// Lets go of a library opened (null: none).
void close_host_library(void* handle);

// Finds one of an open library's functions, typed as its header declares it;
// false with the reason when the library has none of that name.
template <typename Function>
bool find_host_function(void* handle, const HostLibrary& library, const char* name,
                        Function*& function, std::string& reason) {
    function = reinterpret_cast<Function*>(find_host_symbol(handle, library, name, reason));
    return function != nullptr;
}
