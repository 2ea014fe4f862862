// Texts as field values: how a key value, a range value or a filter constant
// given as text enters a record image, and how TAB-separated value lists are read.
#pragma once

#include <string>
#include <string_view>

#include "platform/FormatSettings.h"
#include "storage/KerbaField.h"

namespace kerba {

// Stores text as the field's value in slot (the field's slot in a record image):
// the old owned block is freed, the slot zeroed, and the text parsed by kind with
// the given format settings; a text that does not parse leaves the empty value,
// a text too long for the field is cut.
void ValueFromText(uint8_t* slot, std::string_view text, const TKerbaField& field,
                   const TFormatSettings& fs = FormatSettings());

// The characters from the 1-based position up to the next TAB or the end; the
// position moves past that TAB (or to just after the end). Past the end: "".
std::string NextTabValue(std::string_view text, int& position);

}  // namespace kerba
