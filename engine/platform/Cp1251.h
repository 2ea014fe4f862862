// Text in code page 1251, the 8-bit code page of Kavri tables.
//
// The engine carries every text (field names, values, filters, messages) as bytes
// in this code page. Upper-casing and the case-insensitive collation are table
// driven and shared by sorting, searching, masks and filters, so that all of them
// agree. Conversion to and from UTF-8 happens only at the edges of the system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kerba {

// Upper-case of one character (Latin and Cyrillic letters; everything else as is).
char UpperChar(char c);
char LowerChar(char c);
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
// Upper-case of the ASCII letters only.
std::string AsciiUpperCase(std::string_view text);

// Case-insensitive, locale-aware three-way comparison: -1, 0 or +1.
// Letters order alphabetically within their script (Ё right after Е), Latin
// before Cyrillic; digits and punctuation before letters.
int CompareTextIgnoreCase(const char* a, size_t la, const char* b, size_t lb);
int CompareTextIgnoreCase(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);
// The place of every byte in that collation, a table of 256 ranks indexed
// by the unsigned byte: bytes that compare equal ignoring case share a rank,
// and ranks order as the bytes collate. Every byte but zero ranks 1 or more,
// so a text of ranks ended by a zero byte orders under memcmp as the text
// does. The table lives as long as the program.
const uint8_t* CollationRanks();

// Appends the UTF-8 form of a code point: 1 to 4 bytes up to U+10FFFF; a
// larger number is written as U+FFFD.
void AppendUtf8(std::string& out, uint32_t codePoint);

// Code page 1251 to UTF-8; a byte with no character becomes U+FFFD.
std::string Cp1251ToUtf8(std::string_view text);
// UTF-8 to code page 1251; a character the code page lacks becomes "?".
// When ok is given it is set to false if any character was replaced or the
// input was not valid UTF-8.
std::string Utf8ToCp1251(std::string_view text, bool* ok = nullptr);

}  // namespace kerba
