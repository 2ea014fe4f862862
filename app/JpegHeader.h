// The test that decides whether stored image bytes are a JPEG picture.
#pragma once

#include <cstddef>

namespace kavri {

// True when libjpeg reads a complete JPEG header (dimensions, colour space,
// baseline or progressive) from the bytes. Never ends the process and never
// prints: libjpeg's errors and warnings are turned into a false result.
bool JpegHeaderReadable(const unsigned char* data, size_t size);

}  // namespace kavri
