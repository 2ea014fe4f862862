// Writing the record store as a table image, and into its file.
//
// The image is written in one pass, piece by piece, to a sink: a file, or a
// buffer for the callers that want the image in memory. A table is never built
// whole in memory on its way to a file; small pieces gather in a staging buffer
// of fixed size, large values go to the sink as they lie in the store. The
// header's placeholders (total length, record count) are filled in at the end.
// A protected image gets a new random check text on every write, which keys
// the data cipher; the bytes are enciphered on their way through the staging
// buffer.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "platform/Cp1251.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/Guid.h"
#include "platform/MessageTable.h"
#include "platform/PlatformMessages.h"
#include "storage/KerbaCursor.h"
#include "storage/Sapphire.h"
#include "storage/StorageMessages.h"
#include "storage/TableImage.h"

namespace kerba {

namespace {

constexpr uint8_t kEntrySeparator = 0x12;
constexpr uint8_t kSectionTerminator = 0x14;
constexpr size_t kMaxAnnotationLength = 32767;
constexpr uint8_t kAnnotationMark = '*';
constexpr size_t kStagingSize = size_t{256} << 10;
// A value at least this large goes to the sink without passing the staging
// buffer (unless it has to be enciphered).
constexpr size_t kDirectPiece = size_t{32} << 10;

// The writer's side of a sink: gathers small pieces, enciphers from the point
// where the enciphered region starts, and counts the bytes.
class TImageOutput {
 public:
  explicit TImageOutput(TKerbaImageSink& sink)
      : sink_(sink), staging_(std::make_unique_for_overwrite<uint8_t[]>(kStagingSize)) {}

  uint64_t Position() const { return position_; }

  void Put(const void* data, size_t size) {
    position_ += size;
    if (size <= kStagingSize - used_) {
      std::memcpy(staging_.get() + used_, data, size);
      used_ += size;
      return;
    }
    Flush();
    if (!ciphered_ && size >= kDirectPiece) {
      sink_.Put(data, size);
      return;
    }
    auto p = static_cast<const uint8_t*>(data);
    while (size > 0) {
      const size_t piece = std::min(size, kStagingSize - used_);
      std::memcpy(staging_.get() + used_, p, piece);
      used_ += piece;
      p += piece;
      size -= piece;
      if (used_ == kStagingSize) Flush();
    }
  }
  void PutByte(uint8_t b) { Put(&b, 1); }
  template <typename T>
  void PutValue(T value) {
    Put(&value, sizeof value);
  }

  // Everything put from now on is enciphered with key.
  void StartCipher(std::string_view key) {
    Flush();
    cipher_.SetKey(key);
    ciphered_ = true;
  }

  void Flush() {
    if (used_ == 0) return;
    if (ciphered_) cipher_.EncryptBuffer(staging_.get(), used_);
    const size_t count = used_;
    used_ = 0;
    sink_.Put(staging_.get(), count);
  }

 private:
  TKerbaImageSink& sink_;
  std::unique_ptr<uint8_t[]> staging_;
  size_t used_ = 0;
  uint64_t position_ = 0;
  TSapphire cipher_;
  bool ciphered_ = false;
};

// A value the format cannot carry, found while the records are written.
class EValueNotWritable : public Exception {
 public:
  using Exception::Exception;
};

// The length byte of every field of one record (0 for an empty slot): the
// record's length table. Refuses a value that no reader would accept.
void MeasureRecord(const TKerbaFieldList& fields, const uint8_t* data, int64_t recordNumber,
                   uint8_t* lengths) {
  for (size_t i = 0; i < fields.size(); ++i) {
    const TKerbaField& field = *fields[i];
    const uint8_t* slot = data + field.Offset;
    uint8_t length = 0;
    switch (field.Kind) {
      case TKerbaFieldKind::SmallInt:
      case TKerbaFieldKind::Boolean:
        if (LoadSlot<int16_t>(slot) != 0) length = 2;
        break;
      case TKerbaFieldKind::Integer:
      case TKerbaFieldKind::Date:
      case TKerbaFieldKind::Time:
      case TKerbaFieldKind::AutoInc:
        if (LoadSlot<int32_t>(slot) != 0) length = 4;
        break;
      case TKerbaFieldKind::Int64:
        if (LoadSlot<int64_t>(slot) != 0) length = 8;
        break;
      case TKerbaFieldKind::Double:
      case TKerbaFieldKind::Currency:
      case TKerbaFieldKind::DateTime: {
        const double value = LoadSlot<double>(slot);
        if (value != 0.0 && !std::isnan(value)) length = 8;
        break;
      }
      case TKerbaFieldKind::SmallStr:
        length = static_cast<uint8_t>(SmallStrLength(slot, field));
        break;
      case TKerbaFieldKind::String: {
        const size_t textLength = SafeTextLength(SlotPointer(slot));
        if (textLength == 0) break;
        // A longer text would make a file that no reader accepts: refuse it
        // before the file is touched.
        if (textLength > static_cast<size_t>(kMaxStringLength)) {
          throw EValueNotWritable(FormatStorageMessage(SStringFieldWrongLength,
                                        {field.Name, std::to_string(textLength),
                                         std::to_string(recordNumber)}));
        }
        length = 4;
        break;
      }
      case TKerbaFieldKind::BLOB:
      case TKerbaFieldKind::Memo:
      case TKerbaFieldKind::FmtMemo:
      case TKerbaFieldKind::Graphic: {
        const int32_t blobLength = SlotBlobLength(slot);
        if (SlotPointer(slot) == nullptr || blobLength <= 0) break;
        if (blobLength > kMaxBlobLength) {
          throw EValueNotWritable(FormatStorageMessage(SBlobFieldWrongLength,
                                        {field.Name, std::to_string(blobLength),
                                         std::to_string(recordNumber)}));
        }
        length = 4;
        break;
      }
      case TKerbaFieldKind::Unknown:
        break;
    }
    lengths[i] = length;
  }
}

// Puts one record: the length table, then the values that are not empty.
void WriteRecord(const TKerbaFieldList& fields, const uint8_t* data, int64_t recordNumber,
                 uint8_t* lengths, TImageOutput& out) {
  MeasureRecord(fields, data, recordNumber, lengths);
  out.Put(lengths, fields.size());
  for (size_t i = 0; i < fields.size(); ++i) {
    const uint8_t length = lengths[i];
    if (length == 0) continue;
    const TKerbaField& field = *fields[i];
    const uint8_t* slot = data + field.Offset;
    if (field.Kind == TKerbaFieldKind::String) {
      const uint8_t* text = SlotPointer(slot);
      const size_t textLength = SafeTextLength(text);
      out.PutValue<int32_t>(static_cast<int32_t>(textLength));
      out.Put(text, textLength);
    } else if (IsBlobKind(field.Kind)) {
      const int32_t blobLength = SlotBlobLength(slot);
      out.PutValue<int32_t>(blobLength);
      out.Put(SlotPointer(slot), static_cast<size_t>(blobLength));
    } else {
      out.Put(slot, length);
    }
  }
}

// Why a field's description would read back as something else, or nil. The
// reader ends the qualifier at the first "." and the name at the first blank,
// takes the first "~" after the kind code as the start of the texts, and reads
// a SmallStr's size from one character that must not be another kind's code.
const char* DescriptionFault(const TKerbaField& field) {
  auto holds = [](const std::string& text, std::string_view chars) {
    return text.find_first_of(chars) != std::string::npos;
  };
  const std::string_view separator(reinterpret_cast<const char*>(&kEntrySeparator), 1);
  if (holds(field.Qualifier, ". ") || holds(field.Qualifier, separator) || holds(field.Name, separator))
    return SNameNotWritable;
  if (holds(field.DefaultText, "~") || holds(field.DefaultText, separator) || holds(field.ExtraText, separator))
    return STextNotWritable;
  switch (field.Kind) {
    case TKerbaFieldKind::SmallStr:
      if (field.Size < 0 || field.Size > kMaxDeclaredSmallStrSize ||
          KindFromCode(KindLetter(field.Kind, field.Size)) != TKerbaFieldKind::SmallStr)
        return SSizeNotWritable;
      break;
    case TKerbaFieldKind::String:
    case TKerbaFieldKind::Unknown:
      if (field.Size < 0) return SSizeNotWritable;
      break;
    default:
      if (static_cast<uint8_t>(field.Kind) > static_cast<uint8_t>(TKerbaFieldKind::Graphic))
        return SSizeNotWritable;
      break;
  }
  return nullptr;
}

// A sink that appends to a buffer in memory.
class TBufferSink final : public TKerbaImageSink {
 public:
  explicit TBufferSink(TKerbaByteBuffer& buffer) : buffer_(buffer) {}
  void Put(const void* data, size_t size) override { buffer_.Append(data, size); }
  void PutAt(uint64_t offset, const void* data, size_t size) override {
    buffer_.WriteAt(static_cast<size_t>(offset), data, size);
  }

 private:
  TKerbaByteBuffer& buffer_;
};

// A sink that writes a file. An image larger than its length field can
// describe could not be read back: it is refused before the file replaces the old one.
class TFileSink final : public TKerbaImageSink {
 public:
  TFileSink(TFileWriter& writer, const std::string& path) : writer_(writer), path_(path) {}
  void Put(const void* data, size_t size) override {
    if (writer_.Position() + size > kMaxTableFileSize) {
      const std::string reason(LoadMessage(Utf8ToCp1251(std::strerror(EFBIG))));
      throw EInOutError(FormatMessageText(SCannotWriteFile, {Utf8ToCp1251(path_), reason}));
    }
    writer_.Write(data, size);
  }
  void PutAt(uint64_t offset, const void* data, size_t size) override { writer_.WriteAt(offset, data, size); }

 private:
  TFileWriter& writer_;
  const std::string& path_;
};

}  // namespace

std::string BackupFileName(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.find_last_of('.');
  std::string name(path);
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    name.resize(dot);
  }
  return name + ".~d";
}

void AppendFieldDescription(std::string& section, const TKerbaField& field) {
  section += field.Qualifier;
  section += '.';
  section += ReplaceSpaces(field.Name, '_');
  section += ' ';
  const char letter = KindLetter(field.Kind, field.Size);
  section += letter;
  // A field of no known kind is written as an empty String ("s0"), as the
  // reader would otherwise take a bare "s" for a String of 100 characters.
  if (letter == 's') section += std::to_string(field.Size);
  if (!field.DefaultText.empty() || !field.ExtraText.empty()) {
    section += '~';
    section += field.DefaultText;
    section += '~';
    section += field.ExtraText;
  }
  section += static_cast<char>(kEntrySeparator);
}

std::string FieldDescriptionSection(const std::vector<TKerbaField>& fields) {
  std::string section;
  for (const TKerbaField& field : fields) AppendFieldDescription(section, field);
  section += static_cast<char>(kSectionTerminator);
  return section;
}

std::vector<uint8_t> EmptyTableImage(const std::vector<TKerbaField>& fields) {
  const std::string section = FieldDescriptionSection(fields);
  TKerbaByteBuffer image;
  image.AppendValue<int32_t>(static_cast<int32_t>(17 + section.size()));
  image.AppendByte('S');
  image.AppendValue<int32_t>(0);
  image.AppendValue<int32_t>(static_cast<int32_t>(fields.size()));
  image.AppendValue<int32_t>(static_cast<int32_t>(section.size()));
  image.Append(section.data(), section.size());
  return image.ToVector();
}

void TKerbaCursor::BuildFieldDescriptions() {
  std::string text;
  for (const auto& field : fields_) AppendFieldDescription(text, *field);
  text += static_cast<char>(kSectionTerminator);
  descriptionText_ = std::move(text);
}

int64_t TKerbaCursor::EstimateImageSize() const {
  int64_t size = 4 + 1 + (protected_ ? static_cast<int64_t>(kCheckBlockSize) : 0) + 12;
  size += static_cast<int64_t>(descriptionText_.size());
  if (!annotation_.empty()) size += static_cast<int64_t>(annotation_.size()) + 3;
  for (const TKerbaRecord* entry : records_) size += entry->StoredSize;
  return size;
}

bool TKerbaCursor::CheckWritable(std::string& message) const {
  message.clear();
  for (const auto& field : fields_) {
    if (const char* fault = DescriptionFault(*field)) {
      message = FormatStorageMessage(SFieldNotWritable, {field->Name, fault});
      return false;
    }
  }
  if (annotation_.size() > kMaxAnnotationLength || annotation_.find('\0') != std::string::npos) {
    message = SAnnotationNotWritable;
    return false;
  }
  // Records of no fields take no bytes, so nothing in an image would show
  // that they are there.
  if (fields_.empty()) {
    for (const TKerbaRecord* entry : records_) {
      if (IsLiveState(entry->State)) {
        message = SNoFieldsForRecords;
        return false;
      }
    }
  }
  return true;
}

// True when the first record written would begin with the byte "*", which a
// reader takes for the start of an annotation. Only a SmallStr of 42
// characters as the first field gives that length byte.
bool TKerbaCursor::FirstRecordLooksLikeAnnotation() const {
  if (fields_.empty() || fields_.front()->Kind != TKerbaFieldKind::SmallStr) return false;
  for (const TKerbaRecord* entry : records_) {
    if (!IsLiveState(entry->State) || entry->Data == nullptr) continue;
    const TKerbaField& first = *fields_.front();
    return SmallStrLength(entry->Data + first.Offset, first) == kAnnotationMark;
  }
  return false;
}

int64_t TKerbaCursor::WriteTable(TKerbaImageSink& sink) {
  TImageOutput out(sink);
  protected_ = !Password.empty();
  out.PutValue<int32_t>(0);  // total length, filled in at the end
  out.PutByte(protected_ ? 'P' : 'S');

  std::string checkText;
  if (protected_) {
    checkText = CreateGuidText();
    checkBlock_ = MakeCheckBlock(checkText);
    TKerbaCheckBlock stored = *checkBlock_;
    TSapphire cipher;
    cipher.SetKey(Password);
    cipher.EncryptBuffer(stored.data(), kCheckTextSize);
    out.Put(stored.data(), stored.size());
  }

  const uint64_t recordCountAt = out.Position();
  out.PutValue<int32_t>(0);  // record count, filled in at the end
  out.PutValue<int32_t>(static_cast<int32_t>(fields_.size()));
  BuildFieldDescriptions();
  out.PutValue<int32_t>(static_cast<int32_t>(descriptionText_.size()));
  out.Put(descriptionText_.data(), descriptionText_.size());

  if (protected_) out.StartCipher(checkText);
  // Without an annotation an empty one still goes first when the first record
  // would otherwise be taken for one; it reads back as no annotation.
  if (!annotation_.empty() || FirstRecordLooksLikeAnnotation()) {
    const size_t length = std::min(annotation_.size(), kMaxAnnotationLength);
    out.PutByte(kAnnotationMark);
    out.PutValue<int16_t>(static_cast<int16_t>(length));
    out.Put(annotation_.data(), length);
  }

  int32_t written = 0;
  int lastPercent = 0;
  const auto total = static_cast<int64_t>(records_.size());
  std::vector<uint8_t> lengths(fields_.size());
  for (size_t i = 0; i < records_.size(); ++i) {
    const TKerbaRecord* entry = records_[i];
    if (IsLiveState(entry->State) && entry->Data != nullptr) {
      ++written;
      WriteRecord(fields_, entry->Data, written, lengths.data(), out);
    }
    ReportProgress(static_cast<int64_t>(i) + 1, total, lastPercent);
  }
  out.Flush();

  const uint64_t end = out.Position();
  const auto length = static_cast<int32_t>(end);
  sink.PutAt(recordCountAt, &written, sizeof written);
  sink.PutAt(0, &length, sizeof length);
  return static_cast<int64_t>(end);
}

int32_t TKerbaCursor::WriteTable(TKerbaByteBuffer& out) {
  std::string message;
  if (!WriteTable(out, message)) throw Exception(message);
  return static_cast<int32_t>(out.Size());
}

bool TKerbaCursor::WriteTable(TKerbaByteBuffer& out, std::string& message) {
  out.Clear();
  if (!CheckWritable(message)) return false;
  try {
    TBufferSink sink(out);
    WriteTable(sink);
  } catch (const EValueNotWritable& e) {
    out.Clear();
    message = e.Message;
    return false;
  }
  return true;
}

int32_t TKerbaCursor::WriteTable(std::vector<uint8_t>& image) {
  TKerbaByteBuffer buffer(static_cast<size_t>(EstimateImageSize()));
  const int32_t length = WriteTable(buffer);
  image.assign(buffer.Data(), buffer.Data() + buffer.Size());
  return length;
}

bool TKerbaCursor::WriteFile(const std::string& path, TKerbaSaveOptions options, bool caseInsensitive,
                             std::string_view indexFieldNames, std::string& message) {
  if (!CheckWritable(message)) return false;
  if ((options & savAutoBackup) != 0) {
    try {
      CopyFileOver(path, BackupFileName(path));
    } catch (const Exception&) {
      // No old file to keep (or it cannot be copied): the save goes on.
    }
  }
  if ((options & savSortOnIndex) != 0) SortRecords(indexFieldNames, caseInsensitive);
  try {
    WriteFileAtomic(path, [&](TFileWriter& writer) {
      TFileSink sink(writer, path);
      WriteTable(sink);
    });
  } catch (const EValueNotWritable& e) {
    // The temporary file is gone and the old file stands as it was.
    message = e.Message;
    return false;
  }
  return true;
}

}  // namespace kerba
