// Reading a table image into the record store.
//
// The image is parsed in one pass straight out of memory. Nothing the image
// declares is trusted before it is checked against the bytes that are really
// there: the record list is sized by the smaller of the declared record count
// and the number of records the remaining bytes can hold, and every length is
// checked against the end of the image before anything is allocated or copied.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "storage/EntryArena.h"
#include "storage/KerbaCursor.h"
#include "storage/Sapphire.h"
#include "storage/StorageMessages.h"

namespace kerba {

// How the records lay out the value of a declared field that has no
// description (partial mode reads on after a damaged one).
enum class TValueShape : uint8_t {
  Unknown,  // its values cannot be stepped over
  Fixed,    // the length byte counts the value's bytes
  Owned,    // length byte 4, an int32 length, then that many bytes
};

struct TKerbaCursor::THeader {
  int32_t recordCount = 0;
  size_t dataOffset = 0;  // where the annotation and the records begin
  // The shapes of the declared fields after the last description read, as
  // far as their entries tell them; missing ones are Unknown.
  std::vector<TValueShape> undescribed;
};

enum class TKerbaCursor::TParseResult : uint8_t {
  Ok,
  Failed,   // fails the read whatever the mode
  Damaged,  // "Buffer structure corruption!"; partial mode reads on
};

namespace {

constexpr uint8_t kEntrySeparator = 0x12;
constexpr int32_t kMaxDescriptionLength = 99999;
constexpr int kMaxDeclaredStringSize = 32767;
constexpr size_t kMaxReservedRecords = size_t{1} << 20;
// What reading may take for record data, entries and texts: this many bytes
// per byte of records in the image, plus a fixed allowance. A table with
// ordinary fields needs a few bytes per stored byte; only an image that
// declares wide fields and stores them empty could ask for hundreds, and is
// refused as damaged instead of filling memory.
constexpr size_t kMemoryPerStoredByte = 32;
constexpr size_t kMemoryAllowance = size_t{64} << 20;
// Memory one entry takes besides its record data: the entry and its place in the list.
constexpr size_t kEntryOverhead = sizeof(TKerbaRecord) + sizeof(TKerbaRecord*);

int32_t LoadInt32(const uint8_t* p) { return LoadSlot<int32_t>(p); }

std::string IntText(int64_t value) { return std::to_string(value); }

// One field as the record loop needs it.
struct TFieldPlan {
  TKerbaFieldKind kind;
  bool owned;
  uint16_t width;
  int32_t offset;
};

// The value shapes of the entries of a section from entry index first on: the
// kind code alone says whether a value is a counted block, even when the rest
// of the entry is damaged.
std::vector<TValueShape> EntryShapes(const uint8_t* section, size_t length, size_t first) {
  std::vector<TValueShape> shapes;
  std::string_view rest(reinterpret_cast<const char*>(section), length);
  for (size_t index = 0; !rest.empty(); ++index) {
    const size_t stop = rest.find(static_cast<char>(kEntrySeparator));
    if (stop == std::string_view::npos) break;
    const std::string_view entry = rest.substr(0, stop);
    rest.remove_prefix(stop + 1);
    if (index < first) continue;
    const size_t space = entry.find(' ');
    if (space == std::string_view::npos || space + 1 >= entry.size()) {
      shapes.push_back(TValueShape::Unknown);
    } else {
      shapes.push_back(HasOwnedBlock(KindFromCode(entry[space + 1])) ? TValueShape::Owned : TValueShape::Fixed);
    }
  }
  return shapes;
}

// The size after a String's "s": decimal digits only (no sign, blank or hex
// prefix, which no writer puts there), at most what a description holds.
bool ParseDeclaredSize(std::string_view digits, int32_t& size) {
  if (digits.empty()) return false;
  int32_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    if (value > kMaxDeclaredStringSize) return false;
  }
  size = value;
  return true;
}

}  // namespace

// The reader expects an empty store; whatever an earlier read left goes, except
// the password the caller has set.
void TKerbaCursor::ResetForRead() {
  std::string password = Password;
  Clear();
  Password = std::move(password);
}

bool TKerbaCursor::ReadTable(const uint8_t* image, size_t size, std::string& message) {
  if (image == nullptr) size = 0;
  return ReadImage(image, size, nullptr, message);
}

bool TKerbaCursor::ReadTable(TSharedImage image, std::string& message) {
  if (image == nullptr) return ReadImage(nullptr, 0, nullptr, message);
  const uint8_t* data = image->Data();
  const size_t size = image->Size();
  return ReadImage(data, size, std::move(image), message);
}

bool TKerbaCursor::ReadImage(const uint8_t* image, size_t size, TSharedImage owner, std::string& message) {
  message.clear();
  if (!fields_.empty() || !records_.empty() || checkBlock_.has_value() || image_ != nullptr) ResetForRead();
  try {
    return ReadParts(image, size, std::move(owner), message);
  } catch (...) {
    // Out of memory, or the password prompt gave up: no half-read table stays.
    Clear();
    throw;
  }
}

bool TKerbaCursor::ReadParts(const uint8_t* image, size_t size, TSharedImage owner, std::string& message) {
  THeader header;
  if (!ReadHeader(image, size, header, message)) {
    Clear();
    return false;
  }

  const uint8_t* pos = image + header.dataOffset;
  const uint8_t* end = image + size;
  // A protected image is deciphered in place when nobody else holds it, and
  // into a copy of the store's own otherwise: an image the caller still holds
  // stays as it was.
  if (protected_ && checkBlock_.has_value() && pos < end) {
    const size_t length = static_cast<size_t>(end - pos);
    uint8_t* plain;
    if (owner != nullptr && owner.use_count() == 1) {
      plain = owner->Data() + (pos - image);
    } else {
      owner = std::make_shared<TImageBuffer>(length);
      plain = owner->Data();
      std::memcpy(plain, pos, length);
    }
    TSapphire cipher;
    cipher.SetKey(CheckText(*checkBlock_));
    // A large table takes seconds: it is deciphered in pieces, each told.
    constexpr size_t kPiece = size_t{8} << 20;
    const auto total = static_cast<int64_t>(length);
    if (OnDecipherProgress) OnDecipherProgress(0, total);
    for (size_t done = 0; done < length;) {
      const size_t piece = std::min(kPiece, length - done);
      cipher.DecryptBuffer(plain + done, piece);
      done += piece;
      if (OnDecipherProgress) OnDecipherProgress(static_cast<int64_t>(done), total);
    }
    pos = plain;
    end = pos + length;
  }
  image_ = std::move(owner);

  // A damaged header comes this far only in partial mode: the records are
  // still read with the descriptions there are, and the header's reason is
  // the one handed over.
  int64_t read = 0;
  std::string recordMessage;
  if (ReadAnnotation(pos, end, header.recordCount, recordMessage)) {
    read = ReadRecords(pos, end, header, image_ != nullptr, recordMessage);
  }
  if (records_.empty()) image_.reset();
  if (recordMessage.empty() && read != header.recordCount) {
    recordMessage = FormatStorageMessage(SRecordCountMismatch, {IntText(read), IntText(header.recordCount)});
  }
  if (message.empty()) message = std::move(recordMessage);

  if (!message.empty() && !PartialOpen) {
    Clear();
    return false;
  }
  InitAutoInc(0);
  return true;
}

bool TKerbaCursor::ReadHeader(const uint8_t* image, size_t size, THeader& header,
                              std::string& message) {
  protected_ = false;
  size_t pos = 0;
  auto damaged = [&]() {
    message = SBufferCorruption;
    header.dataOffset = std::min(pos, size);
    return PartialOpen;  // the header counts as read in partial mode
  };
  auto readInt32 = [&](int32_t& value) {
    if (size - pos < 4) return false;
    value = LoadInt32(image + pos);
    pos += 4;
    return true;
  };

  if (size < 5) {
    pos = size;
    return damaged();
  }
  const char type = static_cast<char>(image[4]);
  pos = 5;
  if (type == 'E') {
    const auto* text = reinterpret_cast<const char*>(image + pos);
    const void* zero = std::memchr(text, 0, size - pos);
    message.assign(text, zero ? static_cast<const char*>(zero) - text : size - pos);
    return false;
  }
  if (type != 'S' && type != 'P') {
    message = SBufferCorruption;
    return false;
  }

  if (type == 'P') {
    protected_ = true;
    if (size - pos < kCheckBlockSize) {
      pos = size;
      return damaged();
    }
    TKerbaCheckBlock block;
    std::memcpy(block.data(), image + pos, kCheckBlockSize);
    pos += kCheckBlockSize;
    checkBlock_ = block;
    std::string password = Password;
    const TKerbaPasswordCheck& check = PasswordCheck ? PasswordCheck : PasswordCheckHook();
    if (!check || !check(block, password)) {
      message = SInvalidTablePassword;
      return false;
    }
    checkBlock_ = block;
    Password = std::move(password);
  }

  int32_t fieldCount = 0;
  int32_t descriptionLength = 0;
  if (!readInt32(header.recordCount)) return damaged();
  if (!readInt32(fieldCount)) return damaged();
  declaredFieldCount_ = fieldCount;
  if (!readInt32(descriptionLength)) return damaged();
  if (descriptionLength > kMaxDescriptionLength) {
    message = SBufferCorruption;
    return false;
  }
  if (descriptionLength < 0 || fieldCount < 0) return damaged();
  const auto length = static_cast<size_t>(descriptionLength);
  if (size - pos < length) {
    pos = size;
    return damaged();
  }

  TParseResult parsed = ParseFieldDescriptions(image + pos, length, fieldCount, message);
  if (fields_.size() < static_cast<size_t>(fieldCount))
    header.undescribed = EntryShapes(image + pos, length, fields_.size());
  descriptionText_.assign(reinterpret_cast<const char*>(image + pos), length);
  pos += length;
  header.dataOffset = pos;
  if (parsed == TParseResult::Failed) return false;
  if (parsed == TParseResult::Damaged) return damaged();
  return true;
}

TKerbaCursor::TParseResult TKerbaCursor::ParseFieldDescriptions(const uint8_t* section,
                                                                size_t length, int32_t count,
                                                                std::string& message) {
  recordSize_ = 0;
  size_t p = 0;
  for (int32_t round = 0; round < count && p < length; ++round) {
    const auto* separator =
        static_cast<const uint8_t*>(std::memchr(section + p, kEntrySeparator, length - p));
    if (separator == nullptr || separator == section + p) {
      // Every further round would report the same; the fields before it stay.
      message = SFieldDescriptionError;
      return TParseResult::Failed;
    }
    const size_t entryLength = static_cast<size_t>(separator - (section + p));
    std::string_view entry(reinterpret_cast<const char*>(section + p), entryLength);
    TParseResult result = ParseFieldEntry(entry, message);
    if (result != TParseResult::Ok) return result;
    p += entryLength + 1;
  }
  return TParseResult::Ok;
}

TKerbaCursor::TParseResult TKerbaCursor::ParseFieldEntry(std::string_view entry,
                                                         std::string& message) {
  const size_t space = entry.find(' ');
  // An entry without a kind code cannot be laid out.
  if (space == std::string_view::npos || space + 1 >= entry.size()) {
    message = SBufferCorruption;
    return TParseResult::Damaged;
  }
  const char code = entry[space + 1];
  // The texts start at the first "~" after the kind code: a "~" in the name or
  // the qualifier, or the "~" that is itself the code of a SmallStr of size
  // 71, belongs to them, as the writer puts them there.
  const size_t tilde = entry.find('~', space + 2);
  auto field = std::make_unique<TKerbaField>();
  field->Kind = KindFromCode(code);

  int32_t size = 0;
  if (field->Kind == TKerbaFieldKind::String) {
    const size_t digitsStart = space + 2;
    if (digitsStart == entry.size()) {
      size = 100;
    } else {
      const size_t stop = tilde == std::string_view::npos ? entry.size() : tilde;
      std::string_view digits = stop > digitsStart ? entry.substr(digitsStart, stop - digitsStart)
                                                   : std::string_view();
      if (!ParseDeclaredSize(digits, size)) {
        message = SBufferCorruption;
        return TParseResult::Damaged;
      }
    }
  } else if (field->Kind == TKerbaFieldKind::SmallStr) {
    const int value = static_cast<unsigned char>(code);
    size = (code >= '0' && code <= '9') ? value - 48 : value - 55;
    if (size < 0) {
      message = SBufferCorruption;
      return TParseResult::Damaged;
    }
  }

  std::string_view namePart = entry.substr(0, space);
  const size_t dot = namePart.find('.');
  if (dot == std::string_view::npos) {
    field->Qualifier = "XXX";
    field->Name.assign(namePart);
  } else {
    field->Qualifier.assign(namePart.substr(0, dot));
    field->Name.assign(namePart.substr(dot + 1));
  }
  if (tilde != std::string_view::npos) {
    std::string_view rest = entry.substr(tilde + 1);
    const size_t second = rest.find('~');
    if (second == std::string_view::npos) {
      field->ExtraText.assign(rest);
    } else {
      field->DefaultText.assign(rest.substr(0, second));
      field->ExtraText.assign(rest.substr(second + 1));
    }
  }

  field->Size = static_cast<int16_t>(size);
  field->Width = KindWidth(field->Kind, size);
  field->Alignment = KindAlignment(field->Kind);
  if (field->Kind == TKerbaFieldKind::AutoInc && autoIncName_.empty()) autoIncName_ = field->Name;
  field->Offset = recordSize_;
  recordSize_ += field->Width;
  ++generation_;
  fields_.push_back(std::move(field));
  return TParseResult::Ok;
}

bool TKerbaCursor::ReadAnnotation(const uint8_t*& pos, const uint8_t* end, int32_t recordCount,
                                  std::string& message) {
  const int64_t needed = recordCount == 0 ? 3 : declaredFieldCount_;
  const auto left = static_cast<int64_t>(end - pos);
  if (left < 1 || left < needed || *pos != '*') return true;
  const uint8_t* p = pos + 1;
  if (end - p < 2) {
    message = SStreamReadError;
    return false;
  }
  const int16_t length = LoadSlot<int16_t>(p);
  p += 2;
  if (length < 0) {
    message = SBufferCorruption;
    return false;
  }
  if (end - p < length) {
    message = SStreamReadError;
    return false;
  }
  const auto* text = reinterpret_cast<const char*>(p);
  const void* zero = std::memchr(text, 0, static_cast<size_t>(length));
  annotation_.assign(text, zero ? static_cast<const char*>(zero) - text : length);
  pos = p + length;
  return true;
}

int64_t TKerbaCursor::ReadRecords(const uint8_t*& pos, const uint8_t* end, const THeader& header,
                                  bool referImage, std::string& message) {
  const int32_t recordCount = header.recordCount;
  if (declaredFieldCount_ < 0 || recordCount <= 0) return 0;
  const auto lengthTable = static_cast<size_t>(declaredFieldCount_);
  // Each record takes at least its length table; a table without fields is
  // allowed one record per byte left, so that no count alone can fill memory.
  const size_t left = static_cast<size_t>(end - pos);
  const size_t justified = lengthTable > 0 ? left / lengthTable : left;
  // Room for at most a million records is taken on trust; beyond that the
  // list grows as records are really read.
  const size_t expected = std::min({static_cast<size_t>(recordCount), justified, kMaxReservedRecords});
  records_.reserve(expected);
  entries_->Reserve(expected);
  const size_t dataSize = recordSize_ > 0 ? static_cast<size_t>(recordSize_) : 0;
  arena_.Reserve(expected * dataSize);
  const size_t budget = left * kMemoryPerStoredByte + kMemoryAllowance;
  size_t taken = 0;
  size_t referenced = 0;

  std::vector<TFieldPlan> plan;
  plan.reserve(fields_.size());
  for (const auto& field : fields_) {
    plan.push_back({field->Kind, HasOwnedBlock(field->Kind), field->Width, field->Offset});
  }

  int64_t read = 0;
  int lastPercent = 0;
  const uint8_t* p = pos;
  while (read < recordCount && static_cast<size_t>(end - p) >= lengthTable &&
         static_cast<size_t>(read) < justified) {
    const uint8_t* lengths = p;
    const uint8_t* q = p + lengthTable;
    taken += dataSize + kEntryOverhead;
    if (taken > budget) {
      message = SBufferCorruption;
      break;
    }
    uint8_t* data = NewData();
    uint32_t stored = static_cast<uint32_t>(lengthTable);
    const char* failure = nullptr;
    int64_t badLength = 0;
    size_t badField = 0;

    for (size_t i = 0; i < plan.size(); ++i) {
      const TFieldPlan& f = plan[i];
      const uint8_t b = lengths[i];
      if (b == 0) continue;
      if (f.owned ? b != 4 : b > f.width) {
        failure = SFieldWrongLength;
        badLength = b;
        badField = i;
        break;
      }
      stored += b;
      if (static_cast<size_t>(end - q) < b) {
        failure = SUnexpectedEndOfBuffer;
        break;
      }
      uint8_t* slot = data + f.offset;
      if (!f.owned) {
        // Fixed sizes for the common widths, so that no copy goes through a call.
        switch (b) {
          case 2: std::memcpy(slot, q, 2); break;
          case 4: std::memcpy(slot, q, 4); break;
          case 8: std::memcpy(slot, q, 8); break;
          default: std::memcpy(slot, q, b); break;
        }
        q += b;
        continue;
      }
      const int32_t n = LoadInt32(q);
      q += 4;
      const bool isString = f.kind == TKerbaFieldKind::String;
      if (n < 0 || n > (isString ? kMaxStringLength : kMaxBlobLength)) {
        failure = isString ? SStringFieldWrongLength : SBlobFieldWrongLength;
        badLength = n;
        badField = i;
        break;
      }
      if (end - q < n) {
        failure = SUnexpectedEndOfBuffer;
        break;
      }
      const auto count = static_cast<size_t>(n);
      if (isString) {
        // The text ends at its first zero byte, as every reader of the slot sees it.
        const void* zero = std::memchr(q, 0, count);
        const size_t length = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - q) : count;
        // A stored text of length 0 is an empty text, not a missing one.
        taken += length + 1;
        SetSlotPointer(slot, CopyText(q, length));
      } else if (count > 0) {
        if (referImage) {
          SetSlotPointer(slot, q);
          referenced += count;
        } else {
          taken += count;
          SetSlotPointer(slot, CopyBytes(q, count));
        }
        SetSlotBlobLength(slot, n);
      }
      q += count;
      stored += static_cast<uint32_t>(count);
    }

    // Values of declared fields without a description are stepped over.
    for (size_t i = plan.size(); failure == nullptr && i < lengthTable; ++i) {
      const uint8_t b = lengths[i];
      if (b == 0) continue;
      const size_t index = i - plan.size();
      const TValueShape shape = index < header.undescribed.size() ? header.undescribed[index] : TValueShape::Unknown;
      if (shape == TValueShape::Unknown || (shape == TValueShape::Owned && b != 4)) {
        failure = SBufferCorruption;  // where the value ends is not known
        break;
      }
      size_t skip = b;
      if (shape == TValueShape::Owned && end - q >= 4) {
        const int32_t n = LoadInt32(q);
        skip = n < 0 ? SIZE_MAX : 4 + static_cast<size_t>(n);
      }
      if (static_cast<size_t>(end - q) < skip) {
        failure = SUnexpectedEndOfBuffer;
        break;
      }
      q += skip;
    }

    if (failure != nullptr) {
      FreeData(data);
      if (failure == SUnexpectedEndOfBuffer || failure == SBufferCorruption) {
        message = failure;
      } else {
        message = FormatStorageMessage(failure, {fields_[badField]->Name, IntText(badLength), IntText(read + 1)});
      }
      break;
    }
    AdoptEntry(data)->StoredSize = stored;
    p = q;
    ++read;
    ReportProgress(read, recordCount, lastPercent);
  }
  pos = p;
  if (records_.capacity() > records_.size() + records_.size() / 4 + 16) records_.shrink_to_fit();
  // An image mostly of other things than BLOB values is not worth keeping
  // for them: they get blocks of their own and the image goes.
  if (image_ != nullptr && referenced < image_->Size() / 2) LetGoOfImage();
  return read;
}

}  // namespace kerba
