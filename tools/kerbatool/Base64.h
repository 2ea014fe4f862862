// Base64 (the standard alphabet, with "=" padding) for BLOB and Graphic values.
#pragma once

#include <string>
#include <string_view>

namespace kerba::tool {

std::string Base64Encode(std::string_view bytes);
// Decodes text; padding may be left out. False when a character is outside the
// alphabet, the length is impossible or padding stands anywhere but at the end.
bool Base64Decode(std::string_view text, std::string& bytes);

}  // namespace kerba::tool
