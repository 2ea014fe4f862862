// The filter language on any text: the scanner, the condition builder, and the
// conditions prepared against a small table of every kind and tested on its
// records, with "." and with "," as the decimal separator.
//
// Every refusal must be one of the language's own errors (or a value text
// that does not convert); anything else escaping, a memory error or a hang is
// a fault. What is built must have the shape the builder promises, and where
// the column filter takes the conditions it must pick the records the
// record-by-record test picks.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/FormatSettings.h"
#include "query/KerbaColumnFilter.h"
#include "query/KerbaCondition.h"
#include "query/KerbaParser.h"
#include "query/KerbaQueryErrors.h"
#include "storage/KerbaCursor.h"
#include "storage/KerbaRecord.h"
#include "storage/TableImage.h"

namespace {

using kerba::TKerbaCursor;
using kerba::TKerbaField;
using K = kerba::TKerbaFieldKind;

[[noreturn]] void Fault(const char* what, std::string_view text) {
  std::fprintf(stderr, "filter fault: %s; text '%.*s'\n", what, static_cast<int>(text.size()), text.data());
  std::abort();
}

TKerbaField Field(const char* name, K kind, int size = 0) {
  TKerbaField field;
  field.Name = name;
  field.Kind = kind;
  field.Size = static_cast<int16_t>(size);
  field.Width = kerba::KindWidth(kind, size);
  field.Alignment = kerba::KindAlignment(kind);
  return field;
}

// A table of every kind that filters compare, with a few records (one of them
// all empty), built once.
const TKerbaCursor& Table() {
  static const std::unique_ptr<TKerbaCursor> store = [] {
    auto table = std::make_unique<TKerbaCursor>();
    const std::vector<TKerbaField> fields = {
        Field("N", K::AutoInc),       Field("Name", K::SmallStr, 20), Field("Title", K::String, 80),
        Field("Year", K::Integer),    Field("Small", K::SmallInt),    Field("Big", K::Int64),
        Field("Price", K::Currency),  Field("Weight", K::Double),     Field("Day", K::Date),
        Field("Clock", K::Time),      Field("Stamp", K::DateTime),    Field("Flag", K::Boolean),
        Field("Note", K::Memo),       Field("Img", K::Graphic),       Field("\xC8\xEC\xFF", K::SmallStr, 10)};
    std::string message;
    if (!table->ReadTable(kerba::EmptyTableImage(fields), message)) Fault("the filter table does not read", message);
    std::vector<uint8_t> data(static_cast<size_t>(table->RecordSize()));
    for (int r = 0; r < 4; ++r) {
      std::memset(data.data(), 0, data.size());
      if (r > 0) {
        auto at = [&](const char* name) { return data.data() + table->FindField(name)->Offset; };
        const std::string name = r == 1 ? "Smith" : r == 2 ? "smithson" : "O'Neil";
        std::memcpy(at("Name"), name.data(), name.size());
        kerba::SetSlotText(at("Title"), r == 2 ? "%icon 50%" : "Ivanov");
        kerba::StoreSlot<int32_t>(at("Year"), 1900 + 40 * r);
        kerba::StoreSlot<int16_t>(at("Small"), static_cast<int16_t>(-r));
        kerba::StoreSlot<int64_t>(at("Big"), int64_t{1} << (20 * r));
        kerba::StoreSlot<double>(at("Price"), 1.5 * r);
        kerba::StoreSlot<double>(at("Weight"), -0.25 * r);
        kerba::StoreSlot<int32_t>(at("Day"), 730000 + r);
        kerba::StoreSlot<int32_t>(at("Clock"), 3600000 * r);
        kerba::StoreSlot<double>(at("Stamp"), 86400000.0 * (730000 + r));
        kerba::StoreSlot<int16_t>(at("Flag"), static_cast<int16_t>(r == 2 ? -1 : 0));
        kerba::SetSlotBlob(at("Note"), "a note", 6);
        kerba::SetSlotBlob(at("Img"), "\xFF\xD8", 2);
      }
      if (!table->StoreRecord(data.data(), nullptr, message)) Fault("a filter table record is not stored", message);
      kerba::FreeOwnedValues(table->Fields(), data.data());
    }
    return table;
  }();
  return *store;
}

bool IsOperandKind(kerba::TKerbaTokenKind kind) {
  using namespace kerba;
  return kind == tkIdentifier || kind == tkText || kind == tkNumber || kind == tkNull || kind == tkTrue ||
         kind == tkFalse;
}

void RunFilter(std::string_view text, const kerba::TFormatSettings& fs) {
  kerba::TKerbaParser parser;
  kerba::TKerbaCFieldList conditions;
  try {
    parser.Tokenize(text, fs);
  } catch (const kerba::EKerbaQueryError&) {
    return;
  }
  try {
    const int by = parser.BuildConditions(conditions, 0);
    if (by != 0 && (by < 0 || static_cast<size_t>(by) >= parser.Tokens.size() || parser.Tokens[by].Text != "BY"))
      Fault("the builder's result is not the index of BY", text);
  } catch (const kerba::EKerbaQueryError&) {
  }
  for (const auto& condition : conditions) {
    if (condition->LeftKind != kerba::tkIdentifier && condition->LeftKind != kerba::tkText)
      Fault("a condition's left side is no name", text);
    if (!IsOperandKind(condition->RightKind)) Fault("a condition's right side has a wrong kind", text);
    if (condition->Operator < kerba::opEqual || condition->Operator > kerba::opAny)
      Fault("a condition has no operator", text);
  }
  if (conditions.empty()) return;

  // Refusals here are the language's own, a mask with too many stars, or a
  // constant that is no value of its field's kind. Conditions after one that
  // fails to prepare stay unprepared, and the test resolves those itself.
  const TKerbaCursor& table = Table();
  try {
    kerba::PrepareConditions(conditions, table, fs);
  } catch (const kerba::Exception&) {
  }
  for (const bool caseInsensitive : {false, true}) {
    std::vector<kerba::TKerbaRecord*> passed;
    bool raised = false;
    for (kerba::TKerbaRecord* entry : table.Records()) {
      try {
        if (kerba::RecordPassesConditions(conditions, table, entry->Data, caseInsensitive, fs))
          passed.push_back(entry);
      } catch (const kerba::Exception&) {
        raised = true;
      }
    }
    if (!kerba::TKerbaColumnFilter::CanSelect(conditions)) continue;
    if (raised) Fault("a chain the column filter takes raised", text);
    kerba::TKerbaColumnFilter columns;
    std::vector<kerba::TKerbaRecord*> selected;
    columns.Select(conditions, table, caseInsensitive, selected, fs);
    if (selected != passed) Fault("the column filter picks other records", text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  kerba::TFormatSettings fs = kerba::TFormatSettings::Default();
  RunFilter(text, fs);
  fs.DecimalSeparator = ',';
  RunFilter(text, fs);
  return 0;
}
