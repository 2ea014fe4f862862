// The check block of a protected table image and the password check that opens it.
//
// A protected image carries 40 bytes after its type byte: a random identifier
// text of 38 characters enciphered with the table password, then the
// CRC-16/MODBUS of the plain text, low byte first. The deciphered text is the
// key of the image's data. The record store does not know where passwords come
// from: it asks a TKerbaPasswordCheck, which the engine's session installs
// (remembered passwords, the user's answers). Without a session only the
// table's own password is tried.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kerba {

class TSapphire;

constexpr size_t kCheckBlockSize = 40;
constexpr size_t kCheckTextSize = 38;

using TKerbaCheckBlock = std::array<uint8_t, kCheckBlockSize>;

// Given the check block as the image holds it and the table's current password,
// finds a password that opens it. On true, block holds the deciphered block and
// password the password that worked; on false both are left as they were.
using TKerbaPasswordCheck = std::function<bool(TKerbaCheckBlock& block, std::string& password)>;

// The engine-wide password check, used by every store that has none of its own.
// The default tries the table's own password only.
TKerbaPasswordCheck& PasswordCheckHook();
// Restores the default.
void ResetPasswordCheckHook();

// One test of one password: keys cipher with candidate and deciphers the check
// text of a copy of block. When the CRC matches and the text has its braces,
// the deciphered block goes to deciphered and the result is true.
bool TryCheckBlock(TSapphire& cipher, const TKerbaCheckBlock& block, std::string_view candidate,
                   TKerbaCheckBlock& deciphered);

// A plain check block for a check text of 38 characters (text and its CRC).
TKerbaCheckBlock MakeCheckBlock(std::string_view checkText);
// The check text of a plain check block.
inline std::string_view CheckText(const TKerbaCheckBlock& block) {
  return std::string_view(reinterpret_cast<const char*>(block.data()), kCheckTextSize);
}

}  // namespace kerba
