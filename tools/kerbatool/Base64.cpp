/*
 * Converts bytes to and from standard Base64 text. Encoding packs each three bytes into a 24-bit
 * number and writes four six-bit digits from kAlphabet, padding a short tail with "=". Decoding
 * strips up to two trailing "=" only when the length is a multiple of four, maps each character
 * back through Sextet, and emits three bytes per four digits, then turns a two- or three-digit
 * tail into one or two bytes.
 */
#include "Base64.h"

#include <cstdint>

namespace kerba::tool {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The six-bit value of an alphabet character, or -1 for anything else, "=" included, so padding
// anywhere but the stripped end fails decoding.
int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string Base64Encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = static_cast<uint8_t>(bytes[i]) << 16 | static_cast<uint8_t>(bytes[i + 1]) << 8 |
                       static_cast<uint8_t>(bytes[i + 2]);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // A one-byte tail gives two digits and "==", a two-byte tail three digits and "=": "M" (0x4D)
  // gives digits 19 and 16, "TQ==".
  const size_t rest = bytes.size() - i;
  if (rest > 0) {
    uint32_t v = static_cast<uint8_t>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

bool Base64Decode(std::string_view text, std::string& bytes) {
  bytes.clear();
  size_t length = text.size();
  if (length % 4 == 0 && length >= 4) {
    if (text[length - 1] == '=') --length;
    if (text[length - 1] == '=') --length;
  }
  // One leftover digit carries only six bits, less than a byte, so no input has that length.
  if (length % 4 == 1) return false;
  bytes.reserve(length / 4 * 3 + 2);
  uint32_t bits = 0;
  int count = 0;
  for (size_t i = 0; i < length; ++i) {
    const int s = Sextet(text[i]);
    if (s < 0) return false;
    bits = bits << 6 | static_cast<uint32_t>(s);
    if (++count == 4) {
      bytes += static_cast<char>(bits >> 16);
      bytes += static_cast<char>((bits >> 8) & 0xFF);
      bytes += static_cast<char>(bits & 0xFF);
      bits = 0;
      count = 0;
    }
  }
  // Two leftover digits hold 12 bits, a byte and four zero bits: "TQ" gives 19<<6|16, whose top
  // eight bits are 77, "M".
  if (count == 2) {
    if (bits & 0xF) return false;  // unused bits must be zero
    bytes += static_cast<char>(bits >> 4);
  } else if (count == 3) {
    if (bits & 0x3) return false;
    bytes += static_cast<char>(bits >> 10);
    bytes += static_cast<char>((bits >> 2) & 0xFF);
  }
  return true;
}

}  // namespace kerba::tool
