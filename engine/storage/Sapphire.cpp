#include "storage/Sapphire.h"

#include <algorithm>
#include <cstring>

namespace kerba {

namespace {

// The working state of one pass, held in locals so that the compiler keeps the
// indices in registers and knows the cards do not alias the data.
struct TSapphireState {
  uint8_t rotor, ratchet, avalanche, lastPlain, lastCipher;
  uint8_t cards[256];

  // Steps shared by enciphering and deciphering; returns the keystream byte.
  inline uint8_t Advance() {
    ratchet = static_cast<uint8_t>(ratchet + cards[rotor]);
    rotor = static_cast<uint8_t>(rotor + 1);
    uint8_t swap = cards[lastCipher];
    cards[lastCipher] = cards[ratchet];
    cards[ratchet] = cards[lastPlain];
    cards[lastPlain] = cards[rotor];
    cards[rotor] = swap;
    avalanche = static_cast<uint8_t>(avalanche + cards[swap]);
    uint8_t first = cards[static_cast<uint8_t>(cards[ratchet] + cards[rotor])];
    uint8_t inner = static_cast<uint8_t>(cards[lastPlain] + cards[lastCipher] + cards[avalanche]);
    return static_cast<uint8_t>(first ^ cards[cards[inner]]);
  }

  inline uint8_t Encrypt(uint8_t b) {
    uint8_t c = static_cast<uint8_t>(b ^ Advance());
    lastPlain = b;
    lastCipher = c;
    return c;
  }

  inline uint8_t Decrypt(uint8_t c) {
    uint8_t b = static_cast<uint8_t>(c ^ Advance());
    lastCipher = c;
    lastPlain = b;
    return b;
  }
};

}  // namespace

TSapphire::TSapphire() { SetUnkeyed(); }

TSapphire::~TSapphire() { Burn(); }

void TSapphire::SetUnkeyed() {
  rotor_ = 1;
  ratchet_ = 3;
  avalanche_ = 5;
  lastPlain_ = 7;
  lastCipher_ = 11;
  for (int i = 0; i < 256; ++i) cards_[i] = static_cast<uint8_t>(255 - i);
}

void TSapphire::SetKey(std::string_view key) {
  // Forget the previous key material before taking the new one.
  std::fill(key_.begin(), key_.end(), '\0');
  key_.assign(key.data(), key.size());
  if (key_.empty()) {
    SetUnkeyed();
  } else {
    RunKeySetup();
  }
}

void TSapphire::RunKeySetup() {
  const auto* k = reinterpret_cast<const uint8_t*>(key_.data());
  const size_t n = key_.size();
  const auto nMod = static_cast<uint8_t>(n);
  size_t keypos = 0;
  uint8_t rsum = 0;

  // keyrand: a pseudo-random index not above limit, drawn from the key.
  auto keyrand = [&](unsigned limit) -> unsigned {
    unsigned mask = 1;
    while (mask < limit) mask = (mask << 1) + 1;
    unsigned retries = 0;
    unsigned u;
    do {
      rsum = static_cast<uint8_t>(cards_[rsum] + k[keypos]);
      if (++keypos == n) {
        keypos = 0;
        rsum = static_cast<uint8_t>(rsum + nMod);
      }
      u = mask & rsum;
      if (++retries > 11) u %= limit;
    } while (u > limit);
    return u;
  };

  for (int i = 0; i < 256; ++i) cards_[i] = static_cast<uint8_t>(i);
  for (unsigned i = 255; i >= 1; --i) {
    unsigned j = keyrand(i);
    std::swap(cards_[i], cards_[j]);
  }
  rotor_ = cards_[1];
  ratchet_ = cards_[3];
  avalanche_ = cards_[5];
  lastPlain_ = cards_[7];
  lastCipher_ = cards_[rsum];
}

uint8_t TSapphire::EncryptByte(uint8_t b) {
  uint8_t c = b;
  EncryptBuffer(&c, 1);
  return c;
}

uint8_t TSapphire::DecryptByte(uint8_t c) {
  uint8_t b = c;
  DecryptBuffer(&b, 1);
  return b;
}

namespace {

template <bool Encipher>
void RunBuffer(uint8_t& rotor, uint8_t& ratchet, uint8_t& avalanche, uint8_t& lastPlain,
               uint8_t& lastCipher, uint8_t* cards, uint8_t* data, size_t count) {
  TSapphireState s;
  s.rotor = rotor;
  s.ratchet = ratchet;
  s.avalanche = avalanche;
  s.lastPlain = lastPlain;
  s.lastCipher = lastCipher;
  std::memcpy(s.cards, cards, sizeof s.cards);
  for (size_t i = 0; i < count; ++i) {
    data[i] = Encipher ? s.Encrypt(data[i]) : s.Decrypt(data[i]);
  }
  rotor = s.rotor;
  ratchet = s.ratchet;
  avalanche = s.avalanche;
  lastPlain = s.lastPlain;
  lastCipher = s.lastCipher;
  std::memcpy(cards, s.cards, sizeof s.cards);
}

}  // namespace

void TSapphire::EncryptBuffer(void* buffer, size_t count) {
  if (count == 0) return;
  RunBuffer<true>(rotor_, ratchet_, avalanche_, lastPlain_, lastCipher_, cards_,
                  static_cast<uint8_t*>(buffer), count);
}

void TSapphire::DecryptBuffer(void* buffer, size_t count) {
  if (count == 0) return;
  RunBuffer<false>(rotor_, ratchet_, avalanche_, lastPlain_, lastCipher_, cards_,
                   static_cast<uint8_t*>(buffer), count);
}

void TSapphire::Burn() {
  std::memset(cards_, 0, sizeof cards_);
  // volatile writes so that the key bytes are really overwritten before release
  volatile char* key = key_.data();
  for (size_t i = 0; i < key_.size(); ++i) key[i] = 0;
  key_.clear();
  key_.shrink_to_fit();
  SetUnkeyed();
}

uint16_t Crc16Modbus(const uint8_t* data, size_t size) {
  uint16_t crc = 0xFFFF;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
    }
  }
  return crc;
}

}  // namespace kerba
