// Windows' locale patterns ("dd.MM.yyyy", "H:mm:ss") in the framework's
// notation, for the Windows build's locale formats. Plain text work, so that
// it is tested on every system.
#pragma once

#include <string_view>

#include "FormatSettings.h"

namespace kerba {

// Sets fs's ShortDateFormat and DateSeparator from a Windows short date
// pattern; false (fs unchanged) when the pattern holds what the framework's
// notation cannot say (day or month names, eras, quoted text).
bool ReadWindowsDatePattern(std::string_view pattern, TFormatSettings& fs);
// Sets LongTimeFormat and TimeSeparator from a Windows time pattern; false
// (fs unchanged) for a 12-hour pattern (with "t") or quoted text.
bool ReadWindowsTimePattern(std::string_view pattern, TFormatSettings& fs);

}  // namespace kerba
