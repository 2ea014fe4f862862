// What the run asks of the folders it will write into, before it writes
// anything: that files can be made there, and how much room their volume has.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kavri {

// The name of the probe file made and removed in a folder.
inline constexpr char kProbeFileName[] = ".delmoconv2xto3x-probe";

// Makes, writes and removes a probe file in the folder (UTF-8 path), through
// the engine's file layer like every file the run writes. nullopt when that
// worked; otherwise the reason, UTF-8, naming the file.
std::optional<std::string> ProbeFolder(const std::string& folder);

struct TVolumeSpace {
  uint64_t Capacity = 0;
  uint64_t Available = 0;  // to an unprivileged user
  bool operator==(const TVolumeSpace&) const = default;
};

// The volume that holds the folder; nullopt when the system cannot tell.
std::optional<TVolumeSpace> VolumeSpace(const std::string& folder);

}  // namespace kavri
