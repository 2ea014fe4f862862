// How each catalogue field of an old record is carried into the new record.
#pragma once

#include <cstddef>

namespace kavri {

class TConversionTable;

enum class TFieldRule {
  frAlways,       // set to the old value, Null included
  frTextPresent,  // set unless the old value is the empty text or Null
  frNotNull,      // set unless the old value is Null
};

struct TCatalogueField {
  const char* Name;
  TFieldRule Rule;
};

// The catalogue fields in the order they are carried, RegN first, AppDate last
// (the images Img1 and Img2 are exported separately).
extern const TCatalogueField kCatalogueFields[18];

// Applies every rule to the current record of from and the appended record of to.
// A field left alone keeps the value that the new record got when appended.
void ApplyFieldRules(TConversionTable& from, TConversionTable& to);

}  // namespace kavri
