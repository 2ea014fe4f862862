#include "TableFiles.h"

#include <cstring>

#include "PasswordScope.h"
#include "ToolError.h"
#include "components/KerbaConst.h"
#include "platform/Cp1251.h"
#include "platform/Files.h"

namespace kerba::tool {
namespace {

constexpr char kEntrySeparator = 0x12;
constexpr char kSectionTerminator = 0x14;

template <typename T>
void Append(std::vector<uint8_t>& image, T value) {
  const size_t at = image.size();
  image.resize(at + sizeof value);
  std::memcpy(image.data() + at, &value, sizeof value);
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
  std::vector<uint8_t> image;
  Append<int32_t>(image, 0);  // total length, filled in below
  image.push_back('S');
  Append<int32_t>(image, 0);  // no records
  Append<int32_t>(image, static_cast<int32_t>(fields.size()));
  Append<int32_t>(image, static_cast<int32_t>(section.size()));
  image.insert(image.end(), section.begin(), section.end());
  const auto total = static_cast<int32_t>(image.size());
  std::memcpy(image.data(), &total, sizeof total);
  return image;
}

}  // namespace kerba::tool
