/*
 * Carries one old catalogue record into the appended new one field by field, in the table's order:
 * each value is read from the old record and set on the new one only where the field's rule allows
 * it.
 */
#include "FieldRules.h"

#include "ConversionTable.h"

namespace kavri {

const TCatalogueField kCatalogueFields[18] = {
    {"RegN", TFieldRule::frAlways},      {"Title", TFieldRule::frAlways},
    {"Material", TFieldRule::frTextPresent}, {"Tech", TFieldRule::frTextPresent},
    {"Razmer", TFieldRule::frTextPresent},   {"Mass", TFieldRule::frTextPresent},
    {"Descr", TFieldRule::frTextPresent},    {"Datir", TFieldRule::frTextPresent},
    {"Sost", TFieldRule::frTextPresent},     {"Act", TFieldRule::frTextPresent},
    {"DAct", TFieldRule::frNotNull},         {"From", TFieldRule::frTextPresent},
    {"Forma", TFieldRule::frTextPresent},    {"DReg", TFieldRule::frNotNull},
    {"Kol", TFieldRule::frTextPresent},      {"Kolvo", TFieldRule::frAlways},
    {"Note", TFieldRule::frNotNull},         {"AppDate", TFieldRule::frAlways},
};

namespace {

bool RuleAllows(TFieldRule rule, const TFieldValue& value) {
  switch (rule) {
    case TFieldRule::frAlways:
      return true;
    case TFieldRule::frTextPresent:
      // The comparison with the empty text comes first: it is the one that
      // refuses a value that is not text.
      return !value.EqualsEmptyText() && !value.IsNull();
    case TFieldRule::frNotNull:
      return !value.IsNull();
  }
  // Reached only by a rule value outside the three listed; such a field is left as appended.
  return false;
}

}  // namespace

void ApplyFieldRules(TConversionTable& from, TConversionTable& to) {
  for (const TCatalogueField& field : kCatalogueFields) {
    const std::unique_ptr<TFieldValue> value = from.GetValue(field.Name);
    // A raise from reading or testing a value stops the loop, leaving the fields before it already
    // set on the new record.
    if (RuleAllows(field.Rule, *value)) to.SetValue(field.Name, *value);
  }
}

}  // namespace kavri
