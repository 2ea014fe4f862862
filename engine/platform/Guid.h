// Random 128-bit identifiers in their braced text form.
#pragma once

#include <string>

namespace kerba {

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", 38 characters, upper-case hex digits,
// from the system's random source.
std::string CreateGuidText();

}  // namespace kerba
