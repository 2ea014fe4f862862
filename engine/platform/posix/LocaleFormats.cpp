// The user's number and date formats on a POSIX system: the locale the
// environment names (LC_ALL, LC_NUMERIC, LC_TIME, LANG), read with nl_langinfo.
#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "platform/FormatSettings.h"

namespace kerba {
namespace {

// Converts a strftime date pattern ("%d.%m.%Y") into the framework's notation.
bool FromStrftimeDate(const char* pattern, TFormatSettings& fs) {
  std::string out;
  char sep = 0;
  for (const char* p = pattern; *p; ++p) {
    if (*p == '%' && p[1]) {
      ++p;
      switch (*p) {
        case 'd': case 'e': out += "dd"; break;
        case 'm': out += "mm"; break;
        case 'Y': out += "yyyy"; break;
        case 'y': out += "yy"; break;
        default: return false;
      }
    } else {
      if (!sep) sep = *p;
      out += '/';
    }
  }
  if (!sep || out.find('d') == std::string::npos) return false;
  fs.DateSeparator = sep;
  fs.ShortDateFormat = out;
  return true;
}


// The locale a category comes from, by the usual precedence of the environment.
std::string LocaleName(const char* category) {
  for (const char* var : {"LC_ALL", category, "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) return v;
  }
  return "C";
}

bool IsPlainLocale(const std::string& name) {
  return name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

}  // namespace

TFormatSettings TFormatSettings::FromLocale() {
  TFormatSettings fs = Default();
  // The C locale says nothing a user chose: keep the fallback.
  if (IsPlainLocale(LocaleName("LC_NUMERIC")) && IsPlainLocale(LocaleName("LC_TIME"))) return fs;
  locale_t loc = newlocale(LC_NUMERIC_MASK | LC_TIME_MASK, "", static_cast<locale_t>(0));
  if (!loc) return fs;
  const char* dp = nl_langinfo_l(RADIXCHAR, loc);
  if (dp && dp[0] && !dp[1]) fs.DecimalSeparator = dp[0];
  const char* ts = nl_langinfo_l(THOUSEP, loc);
  if (ts && ts[0] && !ts[1]) fs.ThousandSeparator = ts[0];
  const char* df = nl_langinfo_l(D_FMT, loc);
  if (df) FromStrftimeDate(df, fs);
  freelocale(loc);
  return fs;
}

}  // namespace kerba
