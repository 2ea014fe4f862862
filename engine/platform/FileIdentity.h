// Which file a path names: the checks that keep a command from writing over
// the file it reads, or over a file the user did not mean to replace.
#pragma once

#include <string>

namespace kerba {

// Whether anything (a file, a folder, a link, even a dangling one) is at path.
bool EntryExists(const std::string& path);

// Whether both paths name one existing file: the same device and inode, so a
// second spelling, a symbolic link or a hard link to it counts as the file.
bool SameFile(const std::string& a, const std::string& b);

// The file that writing "to path" should replace: for a symbolic link the file
// it finally names (a table is saved through a temporary file that is renamed
// over its target, which would otherwise replace the link itself and leave the
// linked table as it was); path itself otherwise.
std::string LinkTarget(const std::string& path);

}  // namespace kerba
