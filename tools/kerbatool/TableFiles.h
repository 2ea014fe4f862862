// Opening a table file into a record store, and the image of a new empty table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ToolEnvironment.h"
#include "storage/KerbaCursor.h"
#include "storage/KerbaField.h"
#include "storage/TableImage.h"

namespace kerba::tool {

// Reads the file at path into the empty store. password (UTF-8) is the table's
// own password; without one the user may be asked (see TPasswordScope).
// Throws TToolError with the engine's message ("Error opening table: ...")
// when the file cannot be read or the image is damaged.
void LoadTable(const std::string& path, const std::optional<std::string>& password,
               const TToolEnvironment& env, TKerbaCursor& store);


// The record count that the header of the table file at path declares;
// nullopt when the file is too short to hold it, is not a table image, or
// declares a negative count.
std::optional<int32_t> DeclaredRecordCount(const std::string& path);

// The records of the store that are in the table (not deleted or dropped).
int LiveRecordCount(const TKerbaCursor& store);

}  // namespace kerba::tool
