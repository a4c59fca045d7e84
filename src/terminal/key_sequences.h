// The keys in what a terminal sends: bytes of character keys, and the escape
// sequences of the keys that move about (the cursor keys, Page Up and Down,
// Home, End, in their xterm, VT and Linux console forms) and of the mouse
// wheel (SGR reports, mode 1006, and the older X10 form).
#pragma once

#include "pc/key_press.h"

#include <cstddef>
#include <string>

// Reads the key at the front of `bytes`: gives how many bytes it takes, and
// the key. A sequence that is not whole yet takes nothing (0) unless
// `complete` says that no more bytes are coming: then an Esc alone is the Esc
// key, and the start of a sequence an OTHER key of all its bytes. No bytes:
// 0 and NONE.
size_t decode_key_press(const std::string& bytes, bool complete, KeyPress& key);
