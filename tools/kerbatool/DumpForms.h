// The forms in which dump and find read dates, times and numbers in a filter
// and in key values: the forms dump writes ("2001-05-03", "12:30:00.000",
// "2001-05-03T12:30:00.000", "2.5"), whatever the user's locale.
#pragma once

#include <string>

#include "platform/FormatSettings.h"
#include "storage/KerbaCursor.h"

namespace kerba::tool {

// Puts the engine's format settings to the dump's forms for its lifetime and
// gives the previous ones back when it ends.
class TDumpFormsScope {
 public:
  TDumpFormsScope();
  ~TDumpFormsScope();
  TDumpFormsScope(const TDumpFormsScope&) = delete;
  TDumpFormsScope& operator=(const TDumpFormsScope&) = delete;

 private:
  TFormatSettings saved_;
};

// Refuses (a TToolError with status 1) a filter constant that does not read
// as the kind of the field it is compared with, which the engine would take
// as the empty value: a date that is no "YYYY-MM-DD", a number that is none.
// A filter that does not parse, or names a missing field, is left to the
// engine's own message. REQUIRES: a TDumpFormsScope is alive.
void CheckFilterConstants(const std::string& filter, const TKerbaCursor& store);

}  // namespace kerba::tool
