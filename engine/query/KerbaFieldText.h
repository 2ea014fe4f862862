// The text form of a field's value in a record, as LIKE comparisons match it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/FormatSettings.h"
#include "storage/KerbaField.h"

namespace kerba {

// The text of the field's value in data (a record image of the field's store):
// numbers in decimal ("-" for negatives); Boolean "Yes" or "No"; Double and
// Currency with at most six decimals rounded and no trailing zeros; dates and
// times in the short date and long time formats, with the empty text for day
// number or time 0 (and for a DateTime that holds no day of the calendar);
// the text kinds as they are; "Not Found" for BLOB, Graphic and Unknown.
std::string ValueToText(const TKerbaField& field, const uint8_t* data, const TFormatSettings& fs = FormatSettings());

// The same text without copying the text kinds: the view points into data for
// SmallStr, String, Memo and FmtMemo and into scratch for the other kinds. It
// stays valid while both are unchanged.
std::string_view ValueTextView(const TKerbaField& field, const uint8_t* data, std::string& scratch,
                               const TFormatSettings& fs = FormatSettings());

}  // namespace kerba
