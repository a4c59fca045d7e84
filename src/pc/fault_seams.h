// The fault seams: switches that make the machine's next file operation or
// allocation fail as a real one can, or a library of the host missing, for the
// fault tests and the fuzz targets.
// The program never sets them; reset_machine puts them all back.
#pragma once

struct FaultSeams {
    int open_errno = 0;                       // the next open fails with this errno
    int create_errno = 0;                     // the next stream create fails with this errno
    long write_limit = -1;                    // streams fail after this many bytes
    int read_errno = 0;                       // the next read fails with this errno
    long read_limit = -1;                     // the next read delivers at most this many bytes
    long allocations_until_failure = -1;      // an allocation fails when this reaches 0
    const char* unloadable_library = nullptr; // the soname of a library that cannot be loaded
};

// The seams of the one machine.
extern FaultSeams fault_seams;
