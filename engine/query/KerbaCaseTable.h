// The code page's single-character upper-casing as a 256-entry table.
//
// Masks and case-insensitive searches compare one character after another in
// their innermost loops; a table lookup there costs less than a call per
// character, and it is built from the platform's UpperChar, so it agrees with
// every other case-insensitive comparison of the engine.
#pragma once

namespace kerba {

// Entry c is the upper case of the character with code c. The table lives as
// long as the program.
const unsigned char* UpperCharTable();

}  // namespace kerba
