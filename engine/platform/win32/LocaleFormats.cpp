// The user's number, date and time formats on Windows, from GetLocaleInfoEx.
#include <windows.h>

#include "Wide.h"
#include "platform/Cp1251.h"
#include "platform/FormatSettings.h"
#include "platform/WindowsPatterns.h"

namespace kerba {
namespace {

// One of the user's locale texts as UTF-8; empty when there is none.
std::string LocaleText(LCTYPE type) {
  wchar_t buffer[128];
  const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, buffer, 128);
  return length > 1 ? win32::Narrow(std::wstring_view(buffer, static_cast<size_t>(length - 1))) : std::string();
}

// A separator of one character of code page 1251 (the thousands separator of
// Russian is a no-break space); keeps separator otherwise.
void ReadSeparator(LCTYPE type, char& separator) {
  bool ok = false;
  const std::string text = Utf8ToCp1251(LocaleText(type), &ok);
  if (ok && text.size() == 1) separator = text[0];
}

}  // namespace

TFormatSettings TFormatSettings::FromLocale() {
  TFormatSettings fs = Default();
  ReadSeparator(LOCALE_SDECIMAL, fs.DecimalSeparator);
  ReadSeparator(LOCALE_STHOUSAND, fs.ThousandSeparator);
  ReadWindowsDatePattern(LocaleText(LOCALE_SSHORTDATE), fs);
  ReadWindowsTimePattern(LocaleText(LOCALE_STIMEFORMAT), fs);
  return fs;
}

}  // namespace kerba
