// Small Kavri installations made with the engine itself: the old catalogue
// table (Kavri 2.x, pictures inside the records), the new one (Kavri 3.x,
// picture paths), and the list files.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "components/KerbaSession.h"
#include "components/KerbaTable.h"
#include "framework/Variant.h"
#include "platform/Cp1251.h"

namespace kavri::test {

struct FieldSpec {
  FieldSpec(std::string name, kerba::TFieldType type, int size = 0, std::string defaultText = {})
      : name(std::move(name)), type(type), size(size), defaultText(std::move(defaultText)) {}
  std::string name;
  kerba::TFieldType type;
  int size = 0;
  std::string defaultText;  // code page 1251; written into the table's description
};

using Values = std::map<std::string, kerba::TVariant>;

// The catalogue's fields; images are pictures in the old table, paths in the new.
inline std::vector<FieldSpec> CatalogueFields(bool oldTable) {
  using namespace kerba;
  std::vector<FieldSpec> fields = {
      {"RegN", ftString, 20},     {"Title", ftString, 255},  {"Material", ftString, 100}, {"Tech", ftString, 100},
      {"Razmer", ftString, 60},   {"Mass", ftString, 30},    {"Descr", ftMemo},           {"Datir", ftString, 60},
      {"Sost", ftString, 100},    {"Act", ftString, 30},     {"DAct", ftDate},            {"From", ftString, 100},
      {"Forma", ftString, 100},   {"DReg", ftDate},          {"Kol", ftString, 100},      {"Kolvo", ftInteger},
      {"Note", ftMemo},           {"AppDate", ftDateTime},
  };
  if (oldTable) {
    fields.push_back({"Img1", ftGraphic});
    fields.push_back({"Img2", ftGraphic});
  } else {
    fields.insert(fields.begin(), {"Nom", ftAutoInc});
    fields.push_back({"Img1", ftString, 255});
    fields.push_back({"Img2", ftString, 255});
  }
  return fields;
}

// Writes a table file with the fields and records; protected when password is
// not empty. Texts in values are code page 1251.
inline void WriteTable(const std::string& path, const std::vector<FieldSpec>& fields,
                       const std::vector<Values>& records, const std::string& password = {}) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  kerba::TKerbaTable table;
  for (const FieldSpec& field : fields) table.FieldDefs().Add(field.name, field.type, field.size);
  table.Open();
  for (const FieldSpec& field : fields)
    if (!field.defaultText.empty()) table.Store()->FindField(field.name)->DefaultText = field.defaultText;
  for (const Values& record : records) {
    table.Append();
    for (const auto& [name, value] : record) table.FieldByName(name)->SetValue(value);
    table.Post();
  }
  if (!password.empty()) table.SetPassword(password);
  table.SaveToFile(path);
  table.Close();
  // Setting the password made the session remember it; the run must not know it.
  if (!password.empty()) kerba::EngineSession().RemovePassword(password);
}

// Reads every record of a table file: field name to value.
inline std::vector<Values> ReadTable(const std::string& path, const std::string& password = {}) {
  kerba::TKerbaTable table;
  table.SetTableName(path);
  if (!password.empty()) table.SetPassword(password);
  table.Open();
  std::vector<Values> records;
  for (table.First(); !table.Eof(); table.Next()) {
    Values record;
    for (int i = 0; i < table.FieldCount(); ++i) {
      kerba::TField* field = table.Fields()[i];
      record[field->FieldName()] = field->Value();
    }
    records.push_back(record);
  }
  table.Close();
  return records;
}

inline kerba::TVariant Text(const char* utf8) { return kerba::TVariant(kerba::Utf8ToCp1251(utf8)); }

}  // namespace kavri::test
