// Code page 1251 tables: characters, case pairs and the collation order.
#include "Cp1251.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace kerba {
namespace {

// Unicode of the bytes 0x80..0xFF; 0 marks the one byte without a character.
constexpr std::array<uint16_t, 128> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

// Lower-case letters outside the contiguous ranges, with their capitals.
constexpr std::array<std::pair<uint8_t, uint8_t>, 13> kCasePairs = {{{0x90, 0x80},
                                                                     {0x83, 0x81},
                                                                     {0x9A, 0x8A},
                                                                     {0x9C, 0x8C},
                                                                     {0x9D, 0x8D},
                                                                     {0x9E, 0x8E},
                                                                     {0x9F, 0x8F},
                                                                     {0xA2, 0xA1},
                                                                     {0xBC, 0xA3},
                                                                     {0xB4, 0xA5},
                                                                     {0xB8, 0xA8},
                                                                     {0xBA, 0xAA},
                                                                     {0xBF, 0xAF}}};
// Cyrillic capitals in alphabetical order, the extra letters of the code page
// placed beside the Russian letters they follow.
constexpr uint8_t kCyrillicOrder[] = {
    0xC0, 0xC1, 0xC2, 0xC3, 0xA5, 0xC4, 0x80, 0x81, 0xC5, 0xA8, 0xAA, 0xC6, 0xC7, 0xBD, 0xC8, 0xB2,
    0xAF, 0xC9, 0xA3, 0xCA, 0xCB, 0x8A, 0xCC, 0xCD, 0x8C, 0xCE, 0xCF, 0xD0, 0xD1, 0xD2, 0x8E, 0x8D,
    0xD3, 0xA1, 0xD4, 0xD5, 0xD6, 0xD7, 0x8F, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF};

// Lookup tables indexed by a byte value, built once by BuildTables and read through T().
struct Tables {
  std::array<uint8_t, 256> upper{};
  std::array<uint8_t, 256> lower{};
  std::array<uint16_t, 256> weight{};  // collation weight of the upper-cased byte
  std::array<uint8_t, 256> rank{};     // the weights numbered densely from 0
};

Tables BuildTables() {
  Tables t;
  // Every byte starts as its own upper and lower case, so non-letters map to themselves.
  for (int c = 0; c < 256; ++c) t.upper[c] = t.lower[c] = static_cast<uint8_t>(c);
  for (int c = 'a'; c <= 'z'; ++c) {
    t.upper[c] = static_cast<uint8_t>(c - 32);
    t.lower[c - 32] = static_cast<uint8_t>(c);
  }
  // In the upper half of the code page the lower-case letters lie 32 above their capitals, as in
  // ASCII.
  for (int c = 0xE0; c <= 0xFF; ++c) {
    t.upper[c] = static_cast<uint8_t>(c - 32);
    t.lower[c - 32] = static_cast<uint8_t>(c);
  }
  // Letters whose case pairs do not differ by 32 are set one by one from kCasePairs.
  for (auto [lo, up] : kCasePairs) {
    t.upper[lo] = up;
    t.lower[up] = lo;
  }
  // Everything that is not a letter keeps its code order, below all letters.
  for (int c = 0; c < 256; ++c) t.weight[c] = static_cast<uint16_t>(c);
  // Latin capitals take weights from 1000 and Cyrillic capitals weights from 1100 in the order of
  // kCyrillicOrder; the gaps between them only matter through rank.
  for (int c = 'A'; c <= 'Z'; ++c) t.weight[c] = static_cast<uint16_t>(1000 + c - 'A');
  uint16_t w = 1100;
  for (uint8_t c : kCyrillicOrder) t.weight[c] = w++;
  // Copying each byte's weight from its capital makes lower case compare equal to upper case; this
  // needs upper to be complete, so it comes after the case tables.
  for (int c = 0; c < 256; ++c) t.weight[c] = t.weight[t.upper[c]];
  // Fewer than 256 weights exist (case pairs share one), and zero, which no
  // text holds, has the least.
  std::array<uint16_t, 256> sorted = t.weight;
  // Sorting and dropping repeats lists each distinct weight once.
  std::sort(sorted.begin(), sorted.end());
  auto* const end = std::unique(sorted.begin(), sorted.end());
  // A byte's rank is the index of its weight in that list, so 'a' and 'A' share a rank, and ranks
  // keep the weight order while fitting in a byte.
  for (int c = 0; c < 256; ++c)
    t.rank[c] = static_cast<uint8_t>(std::lower_bound(sorted.begin(), end, t.weight[c]) - sorted.begin());
  return t;
}

const Tables& T() {
  // The function-local static is initialised once, on first use; C++ serialises concurrent first
  // calls.
  static const Tables tables = BuildTables();
  return tables;
}

// Decodes one UTF-8 sequence at text[i] and advances i past it (past one byte
// when the sequence is malformed, which gives false).
bool NextCodePoint(std::string_view text, size_t& i, uint32_t& cp) {
  const auto b0 = static_cast<uint8_t>(text[i]);
  // The lead byte gives the number of continuation bytes: 0 for ASCII, 1 to 3 for the 110, 1110
  // and 11110 patterns, and -1 for a stray continuation or an invalid lead.
  const int extra = b0 < 0x80 ? 0 : (b0 & 0xE0) == 0xC0 ? 1 : (b0 & 0xF0) == 0xE0 ? 2 : (b0 & 0xF8) == 0xF0 ? 3 : -1;
  // A sequence that would run past the end counts as malformed.
  if (extra < 0 || i + extra >= text.size()) {
    ++i;
    return false;
  }
  // The mask keeps the payload bits of the lead byte; for the bytes C3 A9, extra is 1, cp starts
  // at 3 and becomes (3 << 6) | 0x29 = 0xE9.
  cp = extra == 0 ? b0 : b0 & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<uint8_t>(text[i + k]);
    // A missing continuation byte skips only the lead, so the next call starts again at the byte
    // that broke the sequence.
    if ((b & 0xC0) != 0x80) {
      ++i;
      return false;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  i += extra + 1;
  return true;
}

// Gives the byte for a code point by searching the 128 high entries in order, or -1 when the code
// page has no such character.
int EncodeByte(uint32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  for (int k = 0; k < 128; ++k)
    if (kHigh[k] == cp && cp != 0) return 0x80 + k;
  return -1;
}

}  // namespace

void AppendUtf8(std::string& out, uint32_t codePoint) {
  // Code points past the Unicode range are written as U+FFFD.
  if (codePoint > 0x10FFFF) codePoint = 0xFFFD;
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

// The cast to uint8_t keeps bytes above 0x7F from indexing with a negative value.
char UpperChar(char c) { return static_cast<char>(T().upper[static_cast<uint8_t>(c)]); }
char LowerChar(char c) { return static_cast<char>(T().lower[static_cast<uint8_t>(c)]); }

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperChar(c);
  return out;
}

std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerChar(c);
  return out;
}

// Only a to z change, so the code page's own letters keep their case.
std::string AsciiUpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

int CompareTextIgnoreCase(const char* a, size_t la, const char* b, size_t lb) {
  const auto& w = T().weight;
  const size_t n = std::min(la, lb);
  // Bytes are compared by collation weight, not by code; on a common prefix the shorter text comes
  // first, so "ab" against "ABC" gives -1.
  for (size_t i = 0; i < n; ++i) {
    const uint16_t wa = w[static_cast<uint8_t>(a[i])];
    const uint16_t wb = w[static_cast<uint8_t>(b[i])];
    if (wa != wb) return wa < wb ? -1 : 1;
  }
  return la == lb ? 0 : (la < lb ? -1 : 1);
}

int CompareTextIgnoreCase(std::string_view a, std::string_view b) {
  return CompareTextIgnoreCase(a.data(), a.size(), b.data(), b.size());
}

// The ranks live in the static tables, so the pointer stays valid and indexes 256 entries.
const uint8_t* CollationRanks() { return T().rank.data(); }

bool SameText(std::string_view a, std::string_view b) {
  // Texts of different lengths are rejected before any byte is compared.
  return a.size() == b.size() && CompareTextIgnoreCase(a, b) == 0;
}

std::string Cp1251ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char ch : text) {
    const auto c = static_cast<uint8_t>(ch);
    // The byte without a character becomes U+FFFD.
    AppendUtf8(out, c < 0x80 ? c : (kHigh[c - 0x80] ? kHigh[c - 0x80] : 0xFFFD));
  }
  return out;
}

std::string Utf8ToCp1251(std::string_view text, bool* ok) {
  std::string out;
  out.reserve(text.size());
  bool clean = true;
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = 0;
    // A malformed sequence, or a character the code page lacks, becomes '?' and clears ok; ok may
    // be null when the caller does not need it.
    if (!NextCodePoint(text, i, cp)) {
      out += '?';
      clean = false;
      continue;
    }
    const int b = EncodeByte(cp);
    if (b < 0) clean = false;
    out += static_cast<char>(b < 0 ? '?' : b);
  }
  if (ok) *ok = clean;
  return out;
}

}  // namespace kerba
