// The field description section of a table image, and the image of a table
// without records: what the writer puts into every image, and what a new table
// is made from (by the table component and by kerbatool).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "storage/KerbaField.h"

namespace kerba {

// One field's entry: Qualifier "." name (blanks as "_") " " kind letter, the
// size after a String's "s", then "~" default "~" extra when either is set,
// then the entry separator 0x12.
void AppendFieldDescription(std::string& section, const TKerbaField& field);

// The entries of the fields in their order, then the section terminator 0x14.
std::string FieldDescriptionSection(const std::vector<TKerbaField>& fields);

// An unprotected image without records: total length, "S", record count 0,
// the field count, the section length, the section.
std::vector<uint8_t> EmptyTableImage(const std::vector<TKerbaField>& fields);

}  // namespace kerba
