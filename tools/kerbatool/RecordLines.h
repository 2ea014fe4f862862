// The JSON Lines form of records that dump and find print: one object per
// record, the field names as keys in table order, the values as FieldJson
// writes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ToolEnvironment.h"
#include "storage/KerbaCursor.h"

namespace kerba::tool {

class TRecordLines {
 public:
  // Takes the store's field names; the store must keep its fields while this lives.
  explicit TRecordLines(const TKerbaCursor& store);
  // Appends the line of the record data (with its newline).
  void Append(std::string& out, const uint8_t* data) const;

 private:
  const TKerbaCursor& store_;
  // Each key once, with its separator, ready to be copied into every line.
  std::vector<std::string> keys_;
};

// Writes out to the stream and empties it; throws when the stream failed.
void WriteOut(std::string& out, const TToolEnvironment& env);

}  // namespace kerba::tool
