/*
 * Maps the framework's field types onto the kinds the engine's storage knows, and turns field
 * definitions into the field descriptions a new, empty table starts with. FieldDescriptionSection
 * and EmptyTableImage each convert the definitions with FieldsOf, keeping their order, and pass
 * the list to the storage overloads of the same name.
 */
#include "components/KerbaTableImage.h"

#include "storage/TableImage.h"

namespace kerba {

TKerbaHostFieldType HostFieldType(TFieldType type) {
  switch (type) {
    case ftString: return TKerbaHostFieldType::String;
    case ftSmallint: return TKerbaHostFieldType::Smallint;
    case ftWord: return TKerbaHostFieldType::Word;
    case ftInteger: return TKerbaHostFieldType::Integer;
    case ftLargeint: return TKerbaHostFieldType::Largeint;
    case ftBoolean: return TKerbaHostFieldType::Boolean;
    case ftFloat: return TKerbaHostFieldType::Float;
    case ftCurrency: return TKerbaHostFieldType::Currency;
    case ftDate: return TKerbaHostFieldType::Date;
    case ftTime: return TKerbaHostFieldType::Time;
    case ftDateTime: return TKerbaHostFieldType::DateTime;
    case ftAutoInc: return TKerbaHostFieldType::AutoInc;
    case ftBlob: return TKerbaHostFieldType::Blob;
    case ftMemo: return TKerbaHostFieldType::Memo;
    case ftFmtMemo: return TKerbaHostFieldType::FmtMemo;
    case ftGraphic: return TKerbaHostFieldType::Graphic;
    case ftUnknown: return TKerbaHostFieldType::Unknown;
    // Any framework type not listed above falls into Other rather than Unknown; only ftUnknown
    // itself maps to Unknown.
    default: return TKerbaHostFieldType::Other;
  }
}

// The definitions as the field descriptions a new table starts with.
std::vector<TKerbaField> FieldsOf(const TFieldDefs& defs) {
  std::vector<TKerbaField> fields;
  for (const auto& def : defs) {
    TKerbaField field;
    // Every description gets the same fixed qualifier, which the section writes before the name as
    // "XXX.".
    field.Qualifier = "XXX";
    field.Name = def->Name();
    // The kind depends on both the host type and the definition's size, so two definitions of one
    // type can get different kinds.
    field.Kind = KindFromFieldType(HostFieldType(def->DataType()), def->Size());
    field.Size = static_cast<int16_t>(def->Size());
    fields.push_back(std::move(field));
  }
  return fields;
}

std::string FieldDescriptionSection(const TFieldDefs& defs) { return FieldDescriptionSection(FieldsOf(defs)); }

std::vector<uint8_t> EmptyTableImage(const TFieldDefs& defs) { return EmptyTableImage(FieldsOf(defs)); }

}  // namespace kerba
