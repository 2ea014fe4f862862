/*
 * Keeps one process-wide hook set, built headless on first use. ResetUiHooks overwrites whatever
 * was installed with fresh defaults.
 */
#include "UiHooks.h"

#include <cstdio>

#include "Cp1251.h"

namespace kerba {
namespace {

TUiHooks Headless() {
  TUiHooks hooks;
  hooks.AskPassword = [](const std::string&, std::string&) { return false; };
  // Converts the code page 1251 text to UTF-8 before printing.
  hooks.ShowMessage = [](const std::string& text) { std::fprintf(stderr, "%s\n", Cp1251ToUtf8(text).c_str()); };
  return hooks;
}

}  // namespace

TUiHooks& UiHooks() {
  static TUiHooks hooks = Headless();
  return hooks;
}

void ResetUiHooks() { UiHooks() = Headless(); }

}  // namespace kerba
