// The VirtualStore of Windows. A 32-bit program without a manifest (Kavri
// 2.x, and Kavri 3.x with it) that writes under Program Files without
// administrator rights has its writes turned aside into a copy of the file,
// %LOCALAPPDATA%\VirtualStore\Program Files\..., and from then on reads that
// copy, while every other program (the converter among them: its manifest
// turns this off) reads the installed file, which may be years old. When
// both exist for a table, only the user knows which is the catalogue: the
// run asks (the window) or refuses until told (the command line).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kavri {

struct TVirtualStoreFolders {
  // The folders whose writes Windows turns aside ("C:\Program Files", ...).
  std::vector<std::string> Protected;
  // Where the copies are ("C:\Users\...\AppData\Local\VirtualStore").
  std::string Store;
};

// This system's folders, from the environment (ProgramFiles,
// ProgramFiles(x86), ProgramW6432, LOCALAPPDATA): none where they are not
// set, as on Linux, which has no VirtualStore.
TVirtualStoreFolders SystemVirtualStoreFolders();

// Where Windows keeps the copy of file (a Windows path, "\" or "/" between
// its parts): nullopt when file lies under none of the protected folders.
// Letter case is ignored, as Windows ignores it.
std::optional<std::string> VirtualStorePath(const std::string& file, const TVirtualStoreFolders& folders);

}  // namespace kavri
