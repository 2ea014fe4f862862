// Numbers as display texts after a pattern, the framework's FormatFloat
// notation: "0" a digit that is always shown, "#" a digit shown when
// significant, "." the decimal separator, "," thousands grouping, text in
// quotes as it is, up to three ";"-separated sections (positive, negative,
// zero). Separators come from the format settings.
#pragma once

#include <string>
#include <string_view>

#include "platform/FormatSettings.h"

namespace kerba {

std::string FormatFloat(std::string_view pattern, double value, const TFormatSettings& fs = FormatSettings());

}  // namespace kerba
