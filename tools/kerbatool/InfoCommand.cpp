// kerbatool info: what a table file holds, for a person to read (or, with
// --schema, as the schema that 'kerbatool create' takes).
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Commands.h"
#include "HelpTexts.h"
#include "Json.h"
#include "PasswordScope.h"
#include "Schema.h"
#include "TableFiles.h"
#include "platform/Cp1251.h"

namespace kerba::tool {
namespace {

// The slot widths of the pointer kinds as the file format declares them (a
// 32-bit pointer, and for the BLOB kinds a 32-bit length after it); in memory
// the pointer has this machine's width, which says nothing about the table.
constexpr uint16_t kFileStringSlotWidth = 4;
constexpr uint16_t kFileBlobSlotWidth = 8;

uint16_t FileSlotWidth(const TKerbaField& field) {
  if (IsBlobKind(field.Kind)) return kFileBlobSlotWidth;
  if (field.Kind == TKerbaFieldKind::String) return kFileStringSlotWidth;
  return field.Width;
}

size_t DisplayWidth(const std::string& utf8) {
  size_t n = 0;
  for (const char c : utf8) n += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
  return n;
}

// A text as the info table shows it: quoted when there is one.
std::string Quoted(const std::string& cp1251) {
  std::string out;
  if (!cp1251.empty()) AppendJsonString(out, Cp1251ToUtf8(cp1251));
  return out;
}

using TRow = std::vector<std::string>;

void PrintTable(std::ostream& out, const std::vector<TRow>& rows, const std::vector<bool>& rightAligned) {
  std::vector<size_t> widths(rows.front().size(), 0);
  for (const TRow& row : rows)
    for (size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], DisplayWidth(row[c]));
  for (const TRow& row : rows) {
    std::string line = " ";
    for (size_t c = 0; c < row.size(); ++c) {
      const std::string pad(widths[c] - DisplayWidth(row[c]), ' ');
      line += ' ';
      line += rightAligned[c] ? pad + row[c] : row[c] + pad;
      if (c + 1 < row.size()) line += ' ';
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out << line << '\n';
  }
}

void PrintInfo(std::ostream& out, const std::string& path, const TKerbaCursor& store) {
  out << "File:        " << path << '\n';
  out << "Image type:  " << (store.Protected() ? "P (protected by a password)" : "S (unprotected)") << '\n';
  out << "Records:     " << store.RecordCount() << '\n';
  out << "Annotation:  " << (store.Annotation().empty() ? "(none)" : Quoted(store.Annotation())) << '\n';
  out << "Fields:      " << store.FieldCount() << '\n';
  std::vector<TRow> rows = {{"#", "Qualifier", "Name", "Kind", "Size", "Width", "Default", "Extra"}};
  for (int i = 0; i < store.FieldCount(); ++i) {
    const TKerbaField& f = *store.FieldAt(i);
    rows.push_back({std::to_string(i + 1), Cp1251ToUtf8(f.Qualifier), Cp1251ToUtf8(f.Name), KindName(f.Kind),
                    std::to_string(f.Size), std::to_string(FileSlotWidth(f)), Quoted(f.DefaultText), Quoted(f.ExtraText)});
  }
  PrintTable(out, rows, {true, false, false, false, true, true, false, false});
}

}  // namespace

int RunInfo(std::span<const std::string> args, const TToolEnvironment& env) {
  static const TOptionSpec kSpecs[] = {{"password", true}, {"schema", false}};
  TArguments parsed;
  if (!ParseCommandLine("info", args, kSpecs, kInfoHelp, env, parsed)) return 0;
  const std::string& path = parsed.Positional[0];
  TKerbaCursor store;
  LoadTable(path, GivenPassword(parsed, env), env, store);
  if (parsed.Has("schema")) *env.Out << SchemaJson(store.Fields());
  else PrintInfo(*env.Out, path, store);
  return 0;
}

}  // namespace kerba::tool
