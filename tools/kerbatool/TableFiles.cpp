/*
 * Loads a table file into a record store. It also reads the declared record count from a file's
 * header without loading the file, and counts the live records of a loaded store.
 */
#include "TableFiles.h"

#include <cstring>
#include <fstream>

#include "PasswordScope.h"
#include "ToolError.h"
#include "components/KerbaConst.h"
#include "platform/Cp1251.h"
#include "platform/Files.h"
#include "platform/FsPath.h"

namespace kerba::tool {
namespace {

constexpr size_t kTypeOffset = 4;
constexpr size_t kCheckBlockSize = 40;

}  // namespace

void LoadTable(const std::string& path, const std::optional<std::string>& password,
               const TToolEnvironment& env, TKerbaCursor& store) {
  // The file is read before the password scope opens. Without a password, the store's password is
  // empty.
  TSharedImage image = ReadFileImage(path, kMaxTableFileSize);
  TPasswordScope scope(env, password.has_value(), path);
  store.Password = password ? Utf8ToCp1251(*password) : std::string();
  std::string message;
  if (!store.ReadTable(std::move(image), message)) throw TToolError(Cp1251ToUtf8(SErrorOpeningTable + message));
}

std::optional<int32_t> DeclaredRecordCount(const std::string& path) {
  // Only the header is needed: type byte, the check block of a protected
  // image, then the count.
  char header[kTypeOffset + 1 + kCheckBlockSize + sizeof(int32_t)] = {};
  std::ifstream file(FsPath(path), std::ios::binary);
  file.read(header, sizeof header);
  const auto got = static_cast<size_t>(file.gcount());
  const char type = got > kTypeOffset ? header[kTypeOffset] : 0;
  if (type != 'S' && type != 'P') return std::nullopt;
  // The count follows the type byte, and in a 'P' image it also follows the 40-byte check block.
  // So it sits at offset 5 for 'S' and at offset 45 for 'P'.
  const size_t at = kTypeOffset + 1 + (type == 'P' ? kCheckBlockSize : 0);
  if (got < at + sizeof(int32_t)) return std::nullopt;
  int32_t count = 0;
  std::memcpy(&count, header + at, sizeof count);
  if (count < 0) return std::nullopt;
  return count;
}

int LiveRecordCount(const TKerbaCursor& store) {
  int count = 0;
  // Deleted and dropped entries stay in Records(), so only entries whose state IsLiveState accepts
  // are counted.
  for (const TKerbaRecord* entry : store.Records()) count += IsLiveState(entry->State) ? 1 : 0;
  return count;
}

}  // namespace kerba::tool
