// Memory straight from the system, beneath TLargeBlock: posix/ maps it, win32/
// allocates it virtually. Internal to the platform layer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kerba::sys {

// A block of at least size bytes (size > 0), in large pages where the system
// offers them for a block of that size; mapped is set to what was taken, the
// size to hand back to UnmapBlock. nullptr when the system has no memory left.
uint8_t* MapBlock(size_t size, size_t& mapped);
// Returns a block MapBlock gave.
void UnmapBlock(uint8_t* data, size_t mapped);

}  // namespace kerba::sys
