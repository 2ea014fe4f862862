#include "storage/Sapphire.h"

#include <algorithm>
#include <cstring>

namespace kerba {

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

// One pass over a buffer with the state in locals, so that the indices stay in
// registers and the cards cannot alias the data.
//
// Each byte turns four cards (the last write to a place winning where places
// coincide) and then reads cards back. Reading back what was just written
// makes a read wait for the writes before it, so the cards the step itself
// wrote are taken from the values in hand. Deciphering goes further: the
// card at swap is read before the writes and corrected, so that the next
// byte's reads do not wait on this byte's plain text, which names one of the
// places written. Enciphering cannot gain from that: its chain runs through
// the cipher byte, on which every read of the next step depends anyway.
template <bool Encipher>
void RunBuffer(uint8_t& rotorRef, uint8_t& ratchetRef, uint8_t& avalancheRef, uint8_t& lastPlainRef,
               uint8_t& lastCipherRef, uint8_t* cardsRef, uint8_t* __restrict data, size_t count) {
  uint8_t cards[256];
  std::memcpy(cards, cardsRef, sizeof cards);
  uint8_t rotor = rotorRef, ratchet = ratchetRef, avalanche = avalancheRef;
  uint8_t lastPlain = lastPlainRef, lastCipher = lastCipherRef;
  for (size_t i = 0; i < count; ++i) {
    ratchet = static_cast<uint8_t>(ratchet + cards[rotor]);
    rotor = static_cast<uint8_t>(rotor + 1);
    const uint8_t swap = cards[lastCipher];
    const uint8_t swapCardBefore = Encipher ? 0 : cards[swap];
    const uint8_t toCipher = cards[ratchet];
    cards[lastCipher] = toCipher;
    const uint8_t toRatchet = cards[lastPlain];
    cards[ratchet] = toRatchet;
    const uint8_t toPlain = cards[rotor];
    cards[lastPlain] = toPlain;
    cards[rotor] = swap;
    // The cards now at the four places.
    const uint8_t atRotor = swap;
    const uint8_t atPlain = lastPlain == rotor ? swap : toPlain;
    const uint8_t atRatchet = ratchet == rotor ? swap : ratchet == lastPlain ? toPlain : toRatchet;
    const uint8_t atCipher = lastCipher == rotor       ? swap
                             : lastCipher == lastPlain ? toPlain
                             : lastCipher == ratchet   ? toRatchet
                                                       : toCipher;
    uint8_t swapCard;
    if constexpr (Encipher) {
      swapCard = cards[swap];
    } else {
      swapCard = swap == rotor       ? atRotor
                 : swap == lastPlain ? atPlain
                 : swap == ratchet   ? atRatchet
                 : swap == lastCipher ? atCipher
                                      : swapCardBefore;
    }
    avalanche = static_cast<uint8_t>(avalanche + swapCard);
    const uint8_t first = cards[static_cast<uint8_t>(atRatchet + atRotor)];
    const uint8_t inner = static_cast<uint8_t>(atPlain + atCipher + cards[avalanche]);
    const auto key = static_cast<uint8_t>(first ^ cards[cards[inner]]);
    const uint8_t in = data[i];
    const auto out = static_cast<uint8_t>(in ^ key);
    data[i] = out;
    lastPlain = Encipher ? in : out;
    lastCipher = Encipher ? out : in;
  }
  rotorRef = rotor;
  ratchetRef = ratchet;
  avalancheRef = avalanche;
  lastPlainRef = lastPlain;
  lastCipherRef = lastCipher;
  std::memcpy(cardsRef, cards, sizeof cards);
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
