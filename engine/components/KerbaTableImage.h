// The image of a new, empty table made from field definitions: what a table
// created from scratch (load mode lmClear) reads as if it came from a file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/DbTypes.h"
#include "framework/FieldDefs.h"
#include "storage/KerbaField.h"

namespace kerba {

// The framework's field type as the engine's mapping of kinds knows it.
TKerbaHostFieldType HostFieldType(TFieldType type);

// The field description section for the definitions, in their order: per
// definition "XXX." + name (blanks as "_") + " " + kind letter (+ the size for
// a String), then the separator 0x12; the terminator 0x14 after the last.
std::string FieldDescriptionSection(const TFieldDefs& defs);

// A whole unprotected table image without records: total length, "S", record
// count 0, the number of definitions, the section length, the section.
std::vector<uint8_t> EmptyTableImage(const TFieldDefs& defs);

}  // namespace kerba
