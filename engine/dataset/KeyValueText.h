// Key values as text.
//
// Locate, Refresh and a master's key reach a key buffer as text, which the
// store reads with ValueFromText under the current format settings. These
// texts read back to exactly the value they stand for, whatever the locale:
// a date has a four-digit year in the locale's order of day, month and year
// (a short date format with a two-digit year would move 1950 or 2090 into
// another century), a time keeps its milliseconds.
#pragma once

#include <cstdint>
#include <string>

#include "framework/Field.h"
#include "framework/Variant.h"
#include "platform/FormatSettings.h"
#include "storage/KerbaField.h"

namespace kerba {

// A day number as a date text with a four-digit year.
std::string ExactDateText(int32_t dayNumber, const TFormatSettings& fs = FormatSettings());
// Milliseconds since midnight as hh:nn:ss.zzz.
std::string ExactTimeText(int32_t msOfDay, const TFormatSettings& fs = FormatSettings());
// A key value for a store field of that kind: a date variant keeps its
// milliseconds for the time kinds and gives only its day to a Date; any other
// value is its AsString.
std::string KeyValueText(const TVariant& value, TKerbaFieldKind kind);
// The value of a field of the current record; "" when it is null.
std::string FieldKeyText(const TField& field);

}  // namespace kerba
