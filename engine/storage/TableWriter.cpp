// Writing the record store as a table image, and into its file.
//
// The image is built in one pass in a buffer sized in advance from the stored
// sizes kept per record; the placeholders (total length, record count, each
// record's length table) are filled in afterwards. A protected image gets a new
// random check text on every write, which keys the data cipher.
#include <cmath>
#include <cstring>

#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/Guid.h"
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

// Appends one record: the length table, then the values that are not empty.
// A value the format cannot carry fails the record with the reason in message.
bool WriteRecord(const TKerbaFieldList& fields, const uint8_t* data, int64_t recordNumber,
                 TKerbaByteBuffer& out, std::string& message) {
  const size_t tableAt = out.Size();
  uint8_t* table = out.Extend(fields.size());
  if (!fields.empty()) std::memset(table, 0, fields.size());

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
        const uint8_t* text = SlotPointer(slot);
        const size_t textLength = SafeTextLength(text);
        if (textLength == 0) break;
        // A longer text would make a file that no reader accepts: refuse it
        // before the file is touched.
        if (textLength > static_cast<size_t>(kMaxStringLength)) {
          message = FormatStorageMessage(SStringFieldWrongLength,
                                         {field.Name, std::to_string(textLength), std::to_string(recordNumber)});
          return false;
        }
        out.Data()[tableAt + i] = 4;
        out.AppendValue<int32_t>(static_cast<int32_t>(textLength));
        out.Append(text, textLength);
        continue;
      }
      case TKerbaFieldKind::BLOB:
      case TKerbaFieldKind::Memo:
      case TKerbaFieldKind::FmtMemo:
      case TKerbaFieldKind::Graphic: {
        const uint8_t* bytes = SlotPointer(slot);
        const int32_t blobLength = SlotBlobLength(slot);
        if (bytes == nullptr || blobLength <= 0) break;
        if (blobLength > kMaxBlobLength) {
          message = FormatStorageMessage(SBlobFieldWrongLength,
                                         {field.Name, std::to_string(blobLength), std::to_string(recordNumber)});
          return false;
        }
        out.Data()[tableAt + i] = 4;
        out.AppendValue<int32_t>(blobLength);
        out.Append(bytes, static_cast<size_t>(blobLength));
        continue;
      }
      case TKerbaFieldKind::Unknown:
        break;
    }
    if (length != 0) {
      out.Data()[tableAt + i] = length;
      out.Append(slot, length);
    }
  }
  return true;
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

int32_t TKerbaCursor::WriteTable(TKerbaByteBuffer& out) {
  std::string message;
  if (!WriteTable(out, message)) throw Exception(message);
  return static_cast<int32_t>(out.Size());
}

bool TKerbaCursor::WriteTable(TKerbaByteBuffer& out, std::string& message) {
  out.Clear();
  if (!CheckWritable(message)) return false;
  protected_ = !Password.empty();
  out.AppendValue<int32_t>(0);  // total length, filled in at the end
  out.AppendByte(protected_ ? 'P' : 'S');

  std::string checkText;
  if (protected_) {
    checkText = CreateGuidText();
    checkBlock_ = MakeCheckBlock(checkText);
    TKerbaCheckBlock stored = *checkBlock_;
    TSapphire cipher;
    cipher.SetKey(Password);
    cipher.EncryptBuffer(stored.data(), kCheckTextSize);
    out.Append(stored.data(), stored.size());
  }

  const size_t recordCountAt = out.Size();
  out.AppendValue<int32_t>(0);  // record count, filled in at the end
  out.AppendValue<int32_t>(static_cast<int32_t>(fields_.size()));
  BuildFieldDescriptions();
  out.AppendValue<int32_t>(static_cast<int32_t>(descriptionText_.size()));
  out.Append(descriptionText_.data(), descriptionText_.size());

  const size_t dataAt = out.Size();
  // Without an annotation an empty one still goes first when the first record
  // would otherwise be taken for one; it reads back as no annotation.
  if (!annotation_.empty() || FirstRecordLooksLikeAnnotation()) {
    out.AppendByte(kAnnotationMark);
    out.AppendValue<int16_t>(static_cast<int16_t>(annotation_.size()));
    out.Append(annotation_.data(), annotation_.size());
  }

  int32_t written = 0;
  int lastPercent = 0;
  const auto total = static_cast<int64_t>(records_.size());
  for (size_t i = 0; i < records_.size(); ++i) {
    const TKerbaRecord* entry = records_[i];
    if (IsLiveState(entry->State) && entry->Data != nullptr) {
      ++written;
      if (!WriteRecord(fields_, entry->Data, written, out, message)) {
        out.Clear();
        return false;
      }
    }
    ReportProgress(static_cast<int64_t>(i) + 1, total, lastPercent);
  }

  const auto length = static_cast<int32_t>(out.Size());
  out.WriteAt(recordCountAt, &written, sizeof written);
  out.WriteAt(0, &length, sizeof length);
  if (protected_) {
    TSapphire cipher;
    cipher.SetKey(checkText);
    cipher.EncryptBuffer(out.Data() + dataAt, out.Size() - dataAt);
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
  TKerbaByteBuffer buffer(static_cast<size_t>(EstimateImageSize()));
  if (!WriteTable(buffer, message)) return false;
  WriteFileAtomic(path, buffer.Data(), buffer.Size());
  return true;
}

}  // namespace kerba
