/*
 * Checks target folders before a run. ProbeFolder tries a real write through the engine's file
 * layer and returns the engine's message converted from CP1251 to UTF-8. VolumeSpace asks
 * std::filesystem for the volume's sizes.
 */
#include "TargetChecks.h"

#include <filesystem>
#include <system_error>

#include "platform/Cp1251.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/FsPath.h"

namespace kavri {

std::optional<std::string> ProbeFolder(const std::string& folder) {
  const std::string probe = kerba::PathJoin(folder, kProbeFileName);
  try {
    kerba::WriteWholeFile(probe, "probe", 5);
  } catch (const kerba::Exception& e) {
    kerba::RemoveFile(probe);
    return kerba::Cp1251ToUtf8(e.Message);
  }
  kerba::RemoveFile(probe);
  return std::nullopt;
}

std::optional<TVolumeSpace> VolumeSpace(const std::string& folder) {
  std::error_code error;
  const std::filesystem::space_info space = std::filesystem::space(kerba::FsPath(folder), error);
  // An error, or an available size with all bits set (unknown), counts as the system not telling.
  if (error || space.available == static_cast<std::uintmax_t>(-1)) return std::nullopt;
  return TVolumeSpace{space.capacity, space.available};
}

}  // namespace kavri
