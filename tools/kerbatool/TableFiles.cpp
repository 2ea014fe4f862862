#include "TableFiles.h"

#include <cstring>
#include <fstream>

#include "PasswordScope.h"
#include "ToolError.h"
#include "components/KerbaConst.h"
#include "platform/Cp1251.h"
#include "platform/Files.h"

namespace kerba::tool {
namespace {

constexpr char kEntrySeparator = 0x12;
constexpr size_t kTypeOffset = 4;
constexpr size_t kCheckBlockSize = 40;
constexpr char kSectionTerminator = 0x14;

// Writes the bytes at image[at] and moves at past them.
void Put(std::vector<uint8_t>& image, size_t& at, const void* bytes, size_t size) {
  std::memcpy(image.data() + at, bytes, size);
  at += size;
}

template <typename T>
void Put(std::vector<uint8_t>& image, size_t& at, T value) {
  Put(image, at, &value, sizeof value);
}

}  // namespace

void LoadTable(const std::string& path, const std::optional<std::string>& password,
               const TToolEnvironment& env, TKerbaCursor& store) {
  const std::vector<uint8_t> image = ReadWholeFile(path);
  TPasswordScope scope(env, password.has_value(), path);
  store.Password = password ? Utf8ToCp1251(*password) : std::string();
  std::string message;
  if (!store.ReadTable(image, message)) throw TToolError(Cp1251ToUtf8(SErrorOpeningTable + message));
}

std::string FieldDescriptionSection(const std::vector<TKerbaField>& fields) {
  std::string text;
  for (const TKerbaField& f : fields) {
    text += f.Qualifier;
    text += '.';
    text += ReplaceSpaces(f.Name, '_');
    text += ' ';
    const char letter = KindLetter(f.Kind, f.Size);
    text += letter;
    if (letter == 's') text += std::to_string(f.Size);
    if (!f.DefaultText.empty() || !f.ExtraText.empty()) {
      text += '~';
      text += f.DefaultText;
      text += '~';
      text += f.ExtraText;
    }
    text += kEntrySeparator;
  }
  text += kSectionTerminator;
  return text;
}

std::vector<uint8_t> EmptyTableImage(const std::vector<TKerbaField>& fields) {
  const std::string section = FieldDescriptionSection(fields);
  // Total length, type, record count, field count, section length, section.
  std::vector<uint8_t> image(4 * sizeof(int32_t) + 1 + section.size());
  size_t at = 0;
  Put<int32_t>(image, at, static_cast<int32_t>(image.size()));
  Put<char>(image, at, 'S');
  Put<int32_t>(image, at, 0);
  Put<int32_t>(image, at, static_cast<int32_t>(fields.size()));
  Put<int32_t>(image, at, static_cast<int32_t>(section.size()));
  Put(image, at, section.data(), section.size());
  return image;
}

std::optional<int32_t> DeclaredRecordCount(const std::string& path) {
  // Only the header is needed: type byte, the check block of a protected
  // image, then the count.
  char header[kTypeOffset + 1 + kCheckBlockSize + sizeof(int32_t)] = {};
  std::ifstream file(path, std::ios::binary);
  file.read(header, sizeof header);
  const auto got = static_cast<size_t>(file.gcount());
  const char type = got > kTypeOffset ? header[kTypeOffset] : 0;
  if (type != 'S' && type != 'P') return std::nullopt;
  const size_t at = kTypeOffset + 1 + (type == 'P' ? kCheckBlockSize : 0);
  if (got < at + sizeof(int32_t)) return std::nullopt;
  int32_t count = 0;
  std::memcpy(&count, header + at, sizeof count);
  if (count < 0) return std::nullopt;
  return count;
}

int LiveRecordCount(const TKerbaCursor& store) {
  int count = 0;
  for (const TKerbaRecord* entry : store.Records()) count += IsLiveState(entry->State) ? 1 : 0;
  return count;
}

}  // namespace kerba::tool
