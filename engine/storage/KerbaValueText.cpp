/*
 * Turns text into field values in a record slot and splits TAB-separated value lists.
 * ValueFromText frees any owned block, zeroes the slot, then parses by field kind. Numbers, dates
 * and times that fail to parse stay zero, and memos keep the whole text in a new block.
 * NextTabValue moves a 1-based position through a list, one value per call.
 */
#include "storage/KerbaValueText.h"

#include <algorithm>
#include <cstring>

#include "platform/Cp1251.h"
#include "storage/KerbaRecord.h"

namespace kerba {

namespace {

// The texts that mean true, upper-cased; "ДА" is in code page 1251.
bool IsTrueText(std::string_view text) {
  // Upper-casing first makes the match case-insensitive, so "yes" and "t" count as true; any other
  // text stores false.
  const std::string upper = UpperCase(text);
  return upper == "TRUE" || upper == "\xC4\xC0" || upper == "YES" || upper == "T" || upper == "1";
}

size_t CutLength(std::string_view text, int size) {
  // A negative size counts as 0: a text of 10 characters gives 4 with size 4, and 0 with size -1.
  return std::min(text.size(), static_cast<size_t>(std::max(size, 0)));
}

}  // namespace

void ValueFromText(uint8_t* slot, std::string_view text, const TKerbaField& field,
                   const TFormatSettings& fs) {
  // Every owned block goes before the slot is zeroed, BLOB and Graphic included,
  // so that no value is lost track of.
  if (HasOwnedBlock(field.Kind)) FreeBlock(slot);
  std::memset(slot, 0, field.Width);
  // Empty text leaves the slot all zeros with no block allocated, String and Memo included.
  if (text.empty()) return;

  switch (field.Kind) {
    case TKerbaFieldKind::SmallInt: {
      int32_t value;
      // Only the low 16 bits are kept, so 70000 (0x11170) stores as 4464.
      if (TryStrToInt(text, value)) StoreSlot<int16_t>(slot, static_cast<int16_t>(value & 0xFFFF));
      break;
    }
    case TKerbaFieldKind::Integer:
    case TKerbaFieldKind::AutoInc: {
      int32_t value = 0;
      if (!TryStrToInt(text, value)) value = 0;
      StoreSlot<int32_t>(slot, value);
      break;
    }
    case TKerbaFieldKind::Int64: {
      int64_t value = 0;
      if (!TryStrToInt64(text, value)) value = 0;
      StoreSlot<int64_t>(slot, value);
      break;
    }
    case TKerbaFieldKind::Boolean:
      StoreSlot<int16_t>(slot, IsTrueText(text) ? int16_t{-1} : int16_t{0});
      break;
    case TKerbaFieldKind::Double:
    case TKerbaFieldKind::Currency: {
      double value = 0;
      if (!TryStrToFloat(text, value, fs)) value = 0;
      StoreSlot<double>(slot, value);
      break;
    }
    case TKerbaFieldKind::Date: {
      int32_t day = 0;
      if (!TryStrToDate(text, day, fs)) day = 0;
      StoreSlot<int32_t>(slot, day);
      break;
    }
    case TKerbaFieldKind::Time: {
      int32_t ms = 0;
      if (!TryStrToTime(text, ms, fs)) ms = 0;
      StoreSlot<int32_t>(slot, ms);
      break;
    }
    case TKerbaFieldKind::DateTime: {
      TTimeStamp stamp;
      double value = 0;
      if (TryStrToDateTime(text, stamp, fs)) value = TimeStampToMSecs(stamp);
      StoreSlot<double>(slot, value);
      break;
    }
    case TKerbaFieldKind::SmallStr: {
      // The slot holds at most Size characters and the zero byte.
      const size_t room = field.Width > 0 ? field.Width - 1u : 0u;
      const size_t n = std::min(CutLength(text, field.Size), room);
      std::memcpy(slot, text.data(), n);
      break;
    }
    case TKerbaFieldKind::String: {
      const size_t size = static_cast<size_t>(std::max<int>(field.Size, 0));
      // The block is sized from the field's Size, not from the text.
      uint8_t* block = AllocateBlock(size + 1);
      std::memcpy(block, text.data(), CutLength(text, field.Size));
      SetSlotPointer(slot, block);
      break;
    }
    case TKerbaFieldKind::Memo:
    case TKerbaFieldKind::FmtMemo: {
      // A memo's declared size limits nothing: the whole text is the value
      // (a filter constant cut to it would compare as something else).
      const size_t n = text.size();
      uint8_t* block = AllocateBlock(n + 1);
      std::memcpy(block, text.data(), n);
      SetSlotPointer(slot, block);
      // The slot holds the length beside the pointer, and the block's extra byte is not counted in
      // it.
      SetSlotBlobLength(slot, static_cast<int32_t>(n));
      break;
    }
    case TKerbaFieldKind::Unknown:
    case TKerbaFieldKind::BLOB:
    case TKerbaFieldKind::Graphic:
      break;
  }
}

std::string NextTabValue(std::string_view text, int& position) {
  if (position < 1) position = 1;
  const size_t start = static_cast<size_t>(position) - 1;
  if (start >= text.size()) {
    position = static_cast<int>(text.size()) + 1;
    return std::string();
  }
  size_t stop = text.find('\t', start);
  if (stop == std::string_view::npos) {
    position = static_cast<int>(text.size()) + 1;
    return std::string(text.substr(start));
  }
  // Stop is the TAB's 0-based index, so +2 is the 1-based position after it: for "ab\tc" from 1
  // the result is "ab" and position 4, then "c" and 5, then "" and 5.
  position = static_cast<int>(stop) + 2;
  return std::string(text.substr(start, stop - start));
}

}  // namespace kerba
