#include "storage/CheckBlock.h"

#include <algorithm>
#include <cstring>

#include "storage/Sapphire.h"

namespace kerba {

namespace {

// Without a session, a protected image opens only with the table's own password.
bool TryOwnPassword(TKerbaCheckBlock& block, std::string& password) {
  if (password.empty()) return false;
  TSapphire cipher;
  TKerbaCheckBlock deciphered;
  if (!TryCheckBlock(cipher, block, password, deciphered)) return false;
  block = deciphered;
  return true;
}

}  // namespace

TKerbaPasswordCheck& PasswordCheckHook() {
  static TKerbaPasswordCheck hook = TryOwnPassword;
  return hook;
}

void ResetPasswordCheckHook() { PasswordCheckHook() = TryOwnPassword; }

bool TryCheckBlock(TSapphire& cipher, const TKerbaCheckBlock& block, std::string_view candidate,
                   TKerbaCheckBlock& deciphered) {
  TKerbaCheckBlock work = block;
  cipher.SetKey(candidate);
  cipher.DecryptBuffer(work.data(), kCheckTextSize);
  // The plain text followed by its own CRC (low byte first) gives a CRC of 0.
  bool right = Crc16Modbus(work.data(), kCheckBlockSize) == 0 && work[0] == '{' &&
               work[kCheckTextSize - 1] == '}';
  if (right) deciphered = work;
  std::memset(work.data(), 0, work.size());
  return right;
}

TKerbaCheckBlock MakeCheckBlock(std::string_view checkText) {
  TKerbaCheckBlock block{};
  std::memcpy(block.data(), checkText.data(), std::min(checkText.size(), kCheckTextSize));
  uint16_t crc = Crc16Modbus(block.data(), kCheckTextSize);
  block[kCheckTextSize] = static_cast<uint8_t>(crc & 0xFF);
  block[kCheckTextSize + 1] = static_cast<uint8_t>(crc >> 8);
  return block;
}

}  // namespace kerba
