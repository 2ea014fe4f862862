// The converter's picture test on any bytes: libjpeg reads the header from
// memory under our error handler, which must turn every error into a false
// result (never ending the process, never reading past the bytes).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "JpegHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly size bytes, so that a read past the end is caught even
  // where libFuzzer's own buffer would hide it.
  const std::vector<uint8_t> bytes(data, data + size);
  const bool readable = kavri::JpegHeaderReadable(bytes.data(), bytes.size());
  // Every JPEG begins with its start-of-image marker.
  if (readable && (size < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8)) std::abort();
  return 0;
}
