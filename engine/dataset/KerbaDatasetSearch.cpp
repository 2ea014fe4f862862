// TKerbaDataset: Locate, Lookup and FindRecord over the view.
//
// All three search the view, that is the records the range and, when Filtered
// is set, the filter let through, in view order. Locate and Lookup share
// SearchKey: without options it fills the search key buffer and uses the
// store's key comparison (binary when the key fields lead the index); with
// options it compares the fields' values record by record, text fields in
// place in the store's slots.
#include <algorithm>
#include <cstring>

#include "dataset/KerbaDataset.h"
#include "dataset/KeyValueText.h"
#include "dataset/RecordBufferTrailer.h"
#include "framework/DbErrors.h"
#include "framework/StringField.h"
#include "platform/Cp1251.h"
#include "query/KerbaCaseTable.h"
#include "storage/KerbaValueText.h"

namespace kerba {

namespace {

// One key field of a search with options.
struct TKeyMatch {
  TField* Field = nullptr;
  TVariant Value;
  // A text field searched with a text is matched in the store's slot: no
  // variant, no copy and no upper-cased text per record.
  const TKerbaField* Slot = nullptr;
  std::string Text;       // the key's text, upper-cased for a case-insensitive search
  size_t MaxLength = 0;   // the field's Size: what the field shows of a longer value
};

// Whether a field's text equals the key's (or starts with it, for a partial
// key); upper is the upper-casing table of a case-insensitive search or nil.
bool TextMatches(std::string_view field, std::string_view key, bool partial, const unsigned char* upper) {
  if (partial ? field.size() < key.size() : field.size() != key.size()) return false;
  if (upper == nullptr) return std::memcmp(field.data(), key.data(), key.size()) == 0;
  for (size_t i = 0; i < key.size(); ++i)
    if (upper[static_cast<unsigned char>(field[i])] != static_cast<unsigned char>(key[i])) return false;
  return true;
}

bool SlotMatches(const TKeyMatch& match, const uint8_t* data, bool partial, const unsigned char* upper) {
  if (data == nullptr) return false;
  const uint8_t* slot = data + match.Slot->Offset;
  std::string_view text =
      match.Slot->Kind == TKerbaFieldKind::String ? SlotText(slot) : SmallStrText(slot, *match.Slot);
  // A blank field reads as the empty text, as a text stored with length 0
  // does: an empty key finds both.
  return TextMatches(text.substr(0, match.MaxLength), match.Text, partial, upper);
}

// Whether a record equals the key on its first count key fields, where a key
// field marked in emptyText (a String searched with the empty text) equals a
// blank field and a text of length 0 alike.
bool EqualsKey(const uint8_t* data, const uint8_t* key, const KeyFieldList& keys, int count,
               const std::vector<bool>& emptyText) {
  if (data == nullptr) return false;
  const size_t n = count < 0 ? keys.size() : std::min(keys.size(), static_cast<size_t>(count));
  for (size_t i = 0; i < n; ++i) {
    const TKerbaField& field = *keys[i];
    const bool equal = emptyText[i] ? SlotText(data + field.Offset).empty()
                                    : CompareFieldValues(data + field.Offset, key + field.Offset, field, false) == 0;
    if (!equal) return false;
  }
  return true;
}

// The framework's comparison of a field's value with a key value.
bool ValueMatches(const TKeyMatch& match, bool caseInsensitive, bool partial) {
  const TVariant value = match.Field->Value();
  if (value.IsClear() || match.Value.IsClear()) return false;
  const TVariant converted = value.AsType(match.Value.VarType());
  if (dynamic_cast<const TStringField*>(match.Field) == nullptr) return converted == match.Value;
  std::string fieldText = converted.AsString();
  std::string keyText = match.Value.AsString();
  if (caseInsensitive) {
    fieldText = UpperCase(fieldText);
    keyText = UpperCase(keyText);
  }
  return partial ? fieldText.compare(0, keyText.size(), keyText) == 0 : fieldText == keyText;
}

}  // namespace

// ---- The shared search ----

bool TKerbaDataset::SearchKey(const std::string& keyFields, const TVariant& keyValues, TLocateOptions options) {
  CheckBrowseMode();
  CursorPosChanged();
  if (view_.empty() || keyFields.empty() || keyValues.IsClear()) return false;
  InitKeyBuffer(kbSearch, keyFields);
  SetCurrentKeyBuffer(kbSearch);
  const TKeyBuffer* key = keyBuffers_[kbSearch].get();
  if (key == nullptr) return false;
  const int index =
      options.Empty() ? SearchKeyExact(*key, keyFields, keyValues) : SearchKeyByValues(*key, keyValues, options);
  if (index < 0) return false;
  currentIndex_ = index;
  return true;
}

int TKerbaDataset::SearchKeyExact(const TKeyBuffer& key, const std::string& keyFields, const TVariant& keyValues) {
  uint8_t* image = keyBuffers_[kbSearch]->Image();
  // String key fields searched with the empty text: a field empty in either
  // form (blank, or a text stored with length 0) equals it.
  std::vector<bool> emptyText(key.StoreKeys.size(), false);
  const auto put = [&](size_t i, const TVariant& value) {
    // A null element leaves its key field empty: the search then looks for the empty value.
    if (value.IsClear()) return;
    const TKerbaField& field = *key.StoreKeys[i];
    // A 32-bit number for a 32-bit whole-number field is its own slot value:
    // no text on the way.
    const bool wholeNumber = value.VarType() == varInteger || value.VarType() == varSmallint;
    if (wholeNumber && (field.Kind == TKerbaFieldKind::Integer || field.Kind == TKerbaFieldKind::AutoInc)) {
      StoreSlot<int32_t>(image + field.Offset, value.AsInteger());
      return;
    }
    if (value.IsString() && field.Kind == TKerbaFieldKind::String) {
      // The text as the field holds it, up to its size and its first zero
      // byte, in a block of its own length.
      std::string_view text = value.StringView().substr(0, static_cast<size_t>(std::max<int>(field.Size, 0)));
      text = text.substr(0, text.find('\0'));
      if (text.empty())
        emptyText[i] = true;
      else
        SetSlotText(image + field.Offset, text);
      return;
    }
    // Anything else through its key text.
    std::string converted;
    const std::string_view text =
        value.IsString() ? value.StringView() : std::string_view(converted = KeyValueText(value, field.Kind));
    ValueFromText(image + field.Offset, text, field);
  };
  const size_t count = key.StoreKeys.size();
  if (keyValues.IsArray()) {
    const size_t given = static_cast<size_t>(std::max(keyValues.ArrayHighBound() + 1, 0));
    for (size_t i = 0; i < std::min(count, given); ++i) put(i, keyValues[static_cast<int>(i)]);
  } else if (count > 0) {
    put(0, keyValues);
  }
  const bool binary = CanBinarySearch(keyFields);
  std::vector<uint8_t*> emptySlots;
  for (size_t i = 0; i < emptyText.size(); ++i)
    if (emptyText[i]) emptySlots.push_back(image + key.StoreKeys[i]->Offset);
  if (emptySlots.empty()) return FindExactKey(key, binary);
  // A scan tests both forms at once; so does it for more empty texts than
  // the searches below should take combinations of.
  if (!binary || emptySlots.size() > 4) {
    for (int index = 0; index < ViewCount(); ++index)
      if (EqualsKey(view_[static_cast<size_t>(index)]->Data, image, key.StoreKeys, key.CompareCount, emptyText))
        return index;
    return -1;
  }
  // In key order the two forms are neighbours, each found by its own search:
  // every combination of forms is searched, and the first record in view
  // order wins.
  int found = -1;
  for (size_t forms = 0; forms < (size_t{1} << emptySlots.size()); ++forms) {
    for (size_t j = 0; j < emptySlots.size(); ++j) {
      FreeBlock(emptySlots[j]);
      if ((forms >> j & 1) != 0) SetSlotPointer(emptySlots[j], AllocateBlock(1));
    }
    const int index = FindExactKey(key, binary);
    if (index >= 0 && (found < 0 || index < found)) found = index;
  }
  return found;
}

int TKerbaDataset::FindExactKey(const TKeyBuffer& key, bool binary) {
  if (binary && (sortOptions_ & vsoDescendSort) == 0) {
    const int index =
        keyCache_.Find(view_, key.Image(), key.StoreKeys, key.CompareCount, store_->Generation(), viewVersion_);
    if (index != TViewKeyCache::kUnknown) return index;
  }
  return FindKeyInView(0, binary);
}

int TKerbaDataset::SearchKeyByValues(const TKeyBuffer& key, const TVariant& keyValues, TLocateOptions options) {
  const bool caseInsensitive = options.Contains(loCaseInsensitive);
  const bool partial = options.Contains(loPartialKey);
  const unsigned char* upper = caseInsensitive ? UpperCharTable() : nullptr;

  std::vector<TKeyMatch> matches(key.Fields.size());
  for (size_t i = 0; i < matches.size(); ++i) {
    TKeyMatch& match = matches[i];
    match.Field = key.Fields[i];
    if (!keyValues.IsArray())
      match.Value = keyValues;
    else if (static_cast<int>(i) <= keyValues.ArrayHighBound())
      match.Value = keyValues[static_cast<int>(i)];
    else
      match.Value = TVariant::Null();  // no value for this key field: nothing matches
    const TKerbaField* slot = key.StoreKeys[i];
    const bool textKind = slot->Kind == TKerbaFieldKind::String || slot->Kind == TKerbaFieldKind::SmallStr;
    if (textKind && match.Value.IsString() && dynamic_cast<const TStringField*>(match.Field) != nullptr) {
      match.Slot = slot;
      match.Text = caseInsensitive ? UpperCase(match.Value.AsString()) : match.Value.AsString();
      match.MaxLength = static_cast<size_t>(std::max(match.Field->Size(), 0));
    }
  }

  const TDataSetState saved = SetTempState(dsFilter);
  int found = -1;
  try {
    const int count = ViewCount();
    for (int index = 0; index < count && found < 0; ++index) {
      const TKerbaRecord* record = view_[static_cast<size_t>(index)];
      recordUnderTest_ = record;
      bool all = true;
      for (const TKeyMatch& match : matches) {
        all = match.Slot != nullptr ? SlotMatches(match, record->Data, partial, upper)
                                    : ValueMatches(match, caseInsensitive, partial);
        if (!all) break;
      }
      if (all) found = index;
    }
  } catch (...) {
    recordUnderTest_ = nullptr;
    RestoreState(saved);
    throw;
  }
  recordUnderTest_ = nullptr;
  RestoreState(saved);
  return found;
}

// ---- Locate and Lookup ----

bool TKerbaDataset::Locate(const std::string& keyFields, const TVariant& keyValues, TLocateOptions options) {
  CheckActive();
  DoBeforeScroll();
  if (!SearchKey(keyFields, keyValues, options)) return false;
  Resync(TResyncMode{rmExact, rmCenter});
  DoAfterScroll();
  return true;
}

TVariant TKerbaDataset::Lookup(const std::string& keyFields, const TVariant& keyValues,
                               const std::string& resultFields) {
  CheckActive();
  TVariant result = TVariant::Null();
  const int remembered = currentIndex_;
  bool found;
  try {
    found = SearchKey(keyFields, keyValues, TLocateOptions{});
  } catch (...) {
    currentIndex_ = remembered;
    throw;
  }
  if (!found) return result;

  const TKerbaRecord* record = view_[static_cast<size_t>(currentIndex_)];
  const int recNo = currentIndex_ + 1;
  const TDataSetState saved = SetTempState(dsCalcFields);
  try {
    TRecordBuffer buffer = TempBuffer();
    if (record->Data != nullptr) CopyRecordData(store_->Fields(), record->Data, buffer);
    TRecordBufferTrailer(buffer + bufferSize_ - TRecordBufferTrailer::kSize).Fill(record, bfCurrent, recNo);
    CalculateFields(buffer);
    result = FieldValues(resultFields);
  } catch (...) {
    RestoreState(saved);
    currentIndex_ = remembered;
    throw;
  }
  RestoreState(saved);
  currentIndex_ = remembered;
  return result;
}

// ---- FindRecord ----

bool TKerbaDataset::FindRecord(bool restart, bool goForward) {
  CheckBrowseMode();
  DoBeforeScroll();
  SetFound(false);
  UpdateCursorPos();
  CursorPosChanged();

  bool found = false;
  if (Filtered()) {
    // The view holds only records that pass: a plain move finds the next one.
    if (goForward) {
      if (restart) First(); else Next();
    } else {
      if (restart) Last(); else Prior();
    }
    found = !view_.empty() && (restart || !(goForward ? Eof() : Bof()));
  } else {
    const bool byText = !Filter().empty();
    if (byText) PrepareFilter();
    const int count = ViewCount();
    const int step = goForward ? 1 : -1;
    int index = goForward ? (restart ? 0 : currentIndex_ + 1) : (restart ? count - 1 : currentIndex_ - 1);
    const TDataSetState saved = SetTempState(dsFilter);
    try {
      for (; index >= 0 && index < count; index += step) {
        if (RecordAccepted(view_[static_cast<size_t>(index)], byText)) {
          currentIndex_ = index;
          found = true;
          break;
        }
      }
    } catch (...) {
      RestoreState(saved);
      throw;
    }
    RestoreState(saved);
  }

  if (found) {
    Resync(TResyncMode{rmExact, rmCenter});
    SetFound(true);
  }
  if (Found()) DoAfterScroll();
  return Found();
}

}  // namespace kerba
