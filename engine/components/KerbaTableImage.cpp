#include "components/KerbaTableImage.h"

#include <cstring>

namespace kerba {

namespace {

constexpr char kEntrySeparator = 0x12;
constexpr char kSectionTerminator = 0x14;
constexpr size_t kHeaderSize = 17;

void PutInt32(std::vector<uint8_t>& image, size_t at, int32_t value) {
  const uint32_t bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) image[at + static_cast<size_t>(i)] = static_cast<uint8_t>(bits >> (8 * i));
}

}  // namespace

TKerbaHostFieldType HostFieldType(TFieldType type) {
  switch (type) {
    case ftString: return TKerbaHostFieldType::String;
    case ftSmallint: return TKerbaHostFieldType::Smallint;
    case ftWord: return TKerbaHostFieldType::Word;
    case ftInteger: return TKerbaHostFieldType::Integer;
    case ftLargeint: return TKerbaHostFieldType::Largeint;
    case ftBoolean: return TKerbaHostFieldType::Boolean;
    case ftFloat: return TKerbaHostFieldType::Float;
    case ftCurrency: return TKerbaHostFieldType::Currency;
    case ftDate: return TKerbaHostFieldType::Date;
    case ftTime: return TKerbaHostFieldType::Time;
    case ftDateTime: return TKerbaHostFieldType::DateTime;
    case ftAutoInc: return TKerbaHostFieldType::AutoInc;
    case ftBlob: return TKerbaHostFieldType::Blob;
    case ftMemo: return TKerbaHostFieldType::Memo;
    case ftFmtMemo: return TKerbaHostFieldType::FmtMemo;
    case ftGraphic: return TKerbaHostFieldType::Graphic;
    case ftUnknown: return TKerbaHostFieldType::Unknown;
    default: return TKerbaHostFieldType::Other;
  }
}

std::string FieldDescriptionSection(const TFieldDefs& defs) {
  std::string section;
  for (const auto& def : defs) {
    const TKerbaFieldKind kind = KindFromFieldType(HostFieldType(def->DataType()), def->Size());
    section += "XXX.";
    section += ReplaceSpaces(def->Name(), '_');
    section += ' ';
    section += KindLetter(kind, def->Size());
    if (kind == TKerbaFieldKind::String) section += std::to_string(def->Size());
    section += kEntrySeparator;
  }
  section += kSectionTerminator;
  return section;
}

std::vector<uint8_t> EmptyTableImage(const TFieldDefs& defs) {
  const std::string section = FieldDescriptionSection(defs);
  std::vector<uint8_t> image(kHeaderSize + section.size());
  PutInt32(image, 0, static_cast<int32_t>(image.size()));
  image[4] = 'S';
  PutInt32(image, 5, 0);
  PutInt32(image, 9, defs.Count());
  PutInt32(image, 13, static_cast<int32_t>(section.size()));
  std::memcpy(image.data() + kHeaderSize, section.data(), section.size());
  return image;
}

}  // namespace kerba
