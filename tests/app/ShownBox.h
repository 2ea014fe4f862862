// A message box or question as a window's tests record it: caption, text
// and icon, UTF-8.
#pragma once

#include <ostream>
#include <string>

#include "MainWindowView.h"

namespace kavri::test {

struct Box {
  std::string caption;
  std::string text;
  TBoxIcon icon;
  bool operator==(const Box&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Box& box) {
  return out << "[" << box.caption << "] " << box.text << " icon " << static_cast<int>(box.icon);
}

}  // namespace kavri::test
