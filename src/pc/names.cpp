// The letter fold of names and comparisons: a to z onto A to Z, every other
// byte (the upper half of the code page included) left as it is.
#include "pc/pc.h"

uint8_t fold_letter(uint8_t c) {
    return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c;
}

void upper_case_in_place(char* name) {
    for (char* c = name; *c != '\0'; ++c)
        *c = static_cast<char>(fold_letter(static_cast<uint8_t>(*c)));
}

bool equal_ignoring_case(const char* a, const char* b) {
    for (;; ++a, ++b) {
        if (fold_letter(static_cast<uint8_t>(*a)) != fold_letter(static_cast<uint8_t>(*b)))
            return false;
        if (*a == '\0') return true;
    }
}
