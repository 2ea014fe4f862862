/*
 * Builds the JSON Lines text of records: the constructor makes each field's key with its separator
 * once, Append copies those keys before each field's value, and WriteOut hands the gathered text
 * to the output.
 */
#include "RecordLines.h"

#include <ostream>

#include "FieldJson.h"
#include "Json.h"
#include "ToolError.h"
#include "platform/Cp1251.h"

namespace kerba::tool {

TRecordLines::TRecordLines(const TKerbaCursor& store) : store_(store) {
  for (int i = 0; i < store.FieldCount(); ++i) {
    // The first key opens the object and the rest follow a comma, so fields a and b give {"a": …,
    // "b": …}.
    std::string key = i == 0 ? "{" : ", ";
    AppendJsonString(key, Cp1251ToUtf8(store.FieldAt(i)->Name));
    key += ": ";
    keys_.push_back(std::move(key));
  }
}

void TRecordLines::Append(std::string& out, const uint8_t* data) const {
  // With no fields no key opens the object, so the brace is written here and the line reads {}.
  if (keys_.empty()) out += '{';
  for (int i = 0; i < store_.FieldCount(); ++i) {
    out += keys_[static_cast<size_t>(i)];
    AppendFieldJson(out, data, *store_.FieldAt(i));
  }
  out += "}\n";
}

void WriteOut(std::string& out, const TToolEnvironment& env) {
  env.Out->write(out.data(), static_cast<std::streamsize>(out.size()));
  out.clear();
  // The buffer is emptied even when the write fails, and the failure then throws.
  if (!*env.Out) throw TToolError("cannot write the output");
}

}  // namespace kerba::tool
