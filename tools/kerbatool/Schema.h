// The JSON schema of 'kerbatool create' and 'kerbatool info --schema': a list
// of fields {"name", "kind", "size", "default", "extra", "qualifier"}.
#pragma once

#include <string>
#include <vector>

#include "Json.h"
#include "JsonInput.h"
#include "storage/KerbaField.h"

namespace kerba::tool {

// The field descriptions of a schema (texts in code page 1251, kind, size;
// offsets and widths not yet laid out). Throws TToolError saying what is wrong.
std::vector<TKerbaField> ParseSchema(const TJsonInput& schema);

// The schema text of a table's fields, one field per line.
std::string SchemaJson(const TKerbaFieldList& fields);

}  // namespace kerba::tool
