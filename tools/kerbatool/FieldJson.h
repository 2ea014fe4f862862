// Field values as kerbatool's JSON shows them, and back.
//
// An empty slot is null; integers, Double and Currency are numbers; Boolean is
// true; Date, Time and DateTime are texts ("YYYY-MM-DD", "HH:MM:SS.mmm",
// "YYYY-MM-DDTHH:MM:SS.mmm") unless the value lies outside the calendar or the
// day, when they are plain numbers; texts are UTF-8; BLOB and Graphic values are
// {"base64": "..."}. Reading accepts exactly what writing produces (and plain
// numbers for the date and time kinds), so a dump reads back into the same values.
#pragma once

#include <cstdint>
#include <string>

#include "Json.h"
#include "JsonInput.h"
#include "storage/KerbaCursor.h"
#include "storage/KerbaField.h"

namespace kerba::tool {

// Appends the JSON text of the field's value in record data.
void AppendFieldJson(std::string& out, const uint8_t* data, const TKerbaField& field);

// Stores value as the field's value into record data whose slot is still empty.
// Texts are converted from UTF-8 to code page 1251; when a character has no
// place in the code page it becomes "?" and lossy is set. False with a reason
// when the value does not fit the field.
// The value is read (consumed) on success. With a store, data is the data of
// one of its entries, and String and BLOB-kind values become blocks of that
// store; without one they are heap blocks (SetSlotText, SetSlotBlob).
bool StoreFieldJson(uint8_t* data, const TKerbaField& field, TJsonValue& value, std::string& error,
                    bool& lossy, TKerbaCursor* store = nullptr);

// The date and time texts of the dump, for the calendar range 0001-01-01 to
// 9999-12-31; false when the value lies outside it (or outside one day).
bool FormatDateText(int32_t dayNumber, std::string& text);
bool FormatTimeText(int32_t msOfDay, std::string& text);
bool FormatDateTimeText(double msecs, std::string& text);
bool ParseDateText(std::string_view text, int32_t& dayNumber);
bool ParseTimeText(std::string_view text, int32_t& msOfDay);
bool ParseDateTimeText(std::string_view text, double& msecs);

}  // namespace kerba::tool
