/*
 * Builds the table once, on the first call, by asking UpperChar for each of the 256 codes; later
 * calls return the same array.
 */
#include "query/KerbaCaseTable.h"

#include <array>

#include "platform/Cp1251.h"

namespace kerba {

const unsigned char* UpperCharTable() {
  static const std::array<unsigned char, 256> table = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c)
      t[static_cast<size_t>(c)] = static_cast<unsigned char>(UpperChar(static_cast<char>(c)));
    return t;
  }();
  return table.data();
}

}  // namespace kerba
