// Table file paths: how a table name and its database's folder name a file.
//
// Paths are UTF-8 in the system's syntax, as the platform's files take them.
// Kavri folders are copied from Windows machines, where names ignore letter
// case, so a folder or file whose exact name is missing is found by a name
// that differs only in case.
#pragma once

#include <string>
#include <string_view>

namespace kerba {

// Whether a table name carries a folder part (then it is used as the path as it
// stands, whatever the database's folder says).
bool HasFolderPart(std::string_view name);
// The file-name part of a name: everything after its last separator.
std::string FileNamePart(std::string_view name);

// The path of a table: folder followed by name when a folder is given and the
// name has no folder part of its own; the name itself otherwise.
std::string ComposeTablePath(std::string_view folder, std::string_view name);

// The path as it lies on disk: the exact path when it exists; otherwise the
// same path with each folder and the file name matched ignoring letter case,
// as far as they exist (a missing file in an existing folder keeps its name,
// so that a new table is written beside the others).
std::string ResolveTablePath(const std::string& path);

}  // namespace kerba
