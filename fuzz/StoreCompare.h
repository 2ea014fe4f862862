// What a round trip through the table writer and reader must keep, for the
// fuzz targets that write what they have read or built: the same fields
// (name, kind, size, default and extra text), the same annotation and the same
// values in every live record. A difference is a fault and ends the process.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "storage/KerbaCursor.h"
#include "storage/KerbaRecord.h"

namespace kerba::fuzz {

[[noreturn]] inline void Fault(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "fault: %s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
  std::abort();
}

inline bool IsFloatKind(TKerbaFieldKind kind) {
  return kind == TKerbaFieldKind::Double || kind == TKerbaFieldKind::Currency ||
         kind == TKerbaFieldKind::DateTime;
}

// The bytes of one value as a reader of the slot sees it. Texts end at their
// first zero byte; a floating zero of either sign and a NaN are empty slots,
// which the writer leaves out and which read back as zero.
inline std::string ValueBytes(const uint8_t* data, const TKerbaField& field) {
  const uint8_t* slot = data + field.Offset;
  switch (field.Kind) {
    case TKerbaFieldKind::SmallStr:
      return std::string(SmallStrText(slot, field));
    case TKerbaFieldKind::String:
      return std::string(SlotText(slot));
    case TKerbaFieldKind::BLOB:
    case TKerbaFieldKind::Memo:
    case TKerbaFieldKind::FmtMemo:
    case TKerbaFieldKind::Graphic: {
      const uint8_t* block = SlotPointer(slot);
      const int32_t length = SlotBlobLength(slot);
      if (block == nullptr || length <= 0) return {};
      return std::string(reinterpret_cast<const char*>(block), static_cast<size_t>(length));
    }
    default:
      break;
  }
  if (IsFloatKind(field.Kind)) {
    const double value = LoadSlot<double>(slot);
    if (value == 0.0 || std::isnan(value)) return std::string(8, '\0');
  }
  return std::string(reinterpret_cast<const char*>(slot), field.Width);
}

// One text per live record: each value's length and bytes, in field order.
inline std::vector<std::string> LiveRecords(const TKerbaCursor& store) {
  std::vector<std::string> records;
  for (const TKerbaRecord* entry : store.Records()) {
    if (!IsLiveState(entry->State)) continue;
    std::string text;
    for (const auto& field : store.Fields()) {
      const std::string value = ValueBytes(entry->Data, *field);
      text += std::to_string(value.size());
      text += ':';
      text += value;
    }
    records.push_back(std::move(text));
  }
  return records;
}

inline std::string FieldText(const TKerbaField& field) {
  return field.Name + " kind " + std::to_string(static_cast<int>(field.Kind)) + " size " +
         std::to_string(field.Size);
}

// Faults unless second (the store read back) holds what first held.
inline void CompareStores(const TKerbaCursor& first, const TKerbaCursor& second) {
  if (first.FieldCount() != second.FieldCount())
    Fault("field count changed", std::to_string(first.FieldCount()) + " -> " + std::to_string(second.FieldCount()));
  for (int i = 0; i < first.FieldCount(); ++i) {
    const TKerbaField& a = *first.FieldAt(i);
    const TKerbaField& b = *second.FieldAt(i);
    if (a.Name != b.Name || a.Kind != b.Kind || a.Size != b.Size) Fault("field changed", FieldText(a) + " -> " + FieldText(b));
    if (a.DefaultText != b.DefaultText || a.ExtraText != b.ExtraText) Fault("default or extra text changed", a.Name);
  }
  if (first.Annotation() != second.Annotation()) Fault("annotation changed");
  std::vector<std::string> a = LiveRecords(first);
  std::vector<std::string> b = LiveRecords(second);
  if (a.size() != b.size())
    Fault("record count changed", std::to_string(a.size()) + " -> " + std::to_string(b.size()));
  // A table with an AutoInc field comes out of every read sorted by it, and
  // that sort need not keep records with equal values in their order.
  if (!first.AutoIncName().empty()) {
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
  }
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) Fault("record values changed", "record " + std::to_string(i + 1));
}

}  // namespace kerba::fuzz
