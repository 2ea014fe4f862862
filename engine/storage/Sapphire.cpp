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

// The state of a pass over a buffer in locals, so that the indices stay in
// registers and the cards cannot alias the data.
struct TRunState {
  uint32_t rotor, ratchet, avalanche, lastPlain, lastCipher;
};

// The cards twice over, place[i + 256] == place[i]: a sum of two cards below
// 512 names its place without being cut to eight bits first, which on the
// chain of reads each byte waits for saves a step per sum.
struct TCards {
  uint8_t place[512];
  explicit TCards(const uint8_t* cards) {
    std::memcpy(place, cards, 256);
    std::memcpy(place + 256, cards, 256);
  }
  uint32_t Get(uint32_t at) const { return place[at]; }
  void Put(uint32_t at, uint32_t card) {
    place[at] = static_cast<uint8_t>(card);
    place[at + 256] = static_cast<uint8_t>(card);
  }
};

// What a step's turn of four cards leaves.
struct TTurned {
  uint32_t swap;            // the card at the last cipher byte, before the turn
  uint32_t swapCardBefore;  // the card at swap, before the turn
  uint32_t atRotor, atPlain, atRatchet, atCipher;  // the cards now at the four places
};

// Moves the ratchet and the rotor and turns four cards, the last write to a
// place winning where places coincide. Reading back what was just written
// makes a read wait for the writes before it, so the cards now at the four
// places are taken from the values in hand.
TTurned Turn(TCards& cards, TRunState& s) {
  s.ratchet = (s.ratchet + cards.Get(s.rotor)) & 0xFF;
  s.rotor = (s.rotor + 1) & 0xFF;
  TTurned t;
  t.swap = cards.Get(s.lastCipher);
  t.swapCardBefore = cards.Get(t.swap);
  const uint32_t toCipher = cards.Get(s.ratchet);
  cards.Put(s.lastCipher, toCipher);
  const uint32_t toRatchet = cards.Get(s.lastPlain);
  cards.Put(s.ratchet, toRatchet);
  const uint32_t toPlain = cards.Get(s.rotor);
  cards.Put(s.lastPlain, toPlain);
  cards.Put(s.rotor, t.swap);
  t.atRotor = t.swap;
  t.atPlain = s.lastPlain == s.rotor ? t.swap : toPlain;
  t.atRatchet = s.ratchet == s.rotor ? t.swap : s.ratchet == s.lastPlain ? toPlain : toRatchet;
  t.atCipher = s.lastCipher == s.rotor       ? t.swap
               : s.lastCipher == s.lastPlain ? toPlain
               : s.lastCipher == s.ratchet   ? toRatchet
                                             : toCipher;
  return t;
}

// Deciphering: the card at swap is read before the writes and corrected, so
// that the next byte's reads do not wait on this byte's plain text, which
// names one of the places written.
void Decipher(TCards& cards, TRunState& s, uint8_t* __restrict data, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const TTurned t = Turn(cards, s);
    const uint32_t swapCard = t.swap == s.rotor       ? t.atRotor
                              : t.swap == s.lastPlain ? t.atPlain
                              : t.swap == s.ratchet   ? t.atRatchet
                              : t.swap == s.lastCipher ? t.atCipher
                                                       : t.swapCardBefore;
    const uint32_t sum = s.avalanche + swapCard;
    s.avalanche = sum & 0xFF;
    const uint32_t first = cards.Get(t.atRatchet + t.atRotor);
    const uint32_t inner = ((t.atPlain + t.atCipher) & 0xFF) + cards.Get(sum);
    const uint32_t in = data[i];
    const uint32_t out = in ^ first ^ cards.Get(cards.Get(inner));
    data[i] = static_cast<uint8_t>(out);
    s.lastPlain = out;
    s.lastCipher = in;
  }
}

// Enciphering: every read of the next byte waits on this cipher byte through
// five reads of the cards. The two sums on that chain go into the reads'
// addresses, with no cut to eight bits between the reads.
void Encipher(TCards& cards, TRunState& s, uint8_t* __restrict data, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const TTurned t = Turn(cards, s);
    const uint32_t swapCard = cards.Get(t.swap);
    const uint8_t* atAvalanche = cards.place + s.avalanche;
    s.avalanche = (s.avalanche + swapCard) & 0xFF;
    const uint32_t first = cards.Get(t.atRatchet + t.atRotor);
    const uint8_t* innerBase = cards.place + ((t.atPlain + t.atCipher) & 0xFF);
    // Both places are made before the chain's reads come back: the
    // compiler would otherwise add them after each read.
    asm("" : "+r"(atAvalanche), "+r"(innerBase));
    const uint32_t in = data[i];
    const uint32_t out = (in ^ first) ^ cards.Get(innerBase[atAvalanche[swapCard]]);
    data[i] = static_cast<uint8_t>(out);
    s.lastPlain = in;
    s.lastCipher = out;
  }
}

}  // namespace

void TSapphire::EncryptBuffer(void* buffer, size_t count) {
  if (count == 0) return;
  TRunState s{rotor_, ratchet_, avalanche_, lastPlain_, lastCipher_};
  TCards cards(cards_);
  Encipher(cards, s, static_cast<uint8_t*>(buffer), count);
  std::memcpy(cards_, cards.place, 256);
  Keep(s.rotor, s.ratchet, s.avalanche, s.lastPlain, s.lastCipher);
}

void TSapphire::DecryptBuffer(void* buffer, size_t count) {
  if (count == 0) return;
  TRunState s{rotor_, ratchet_, avalanche_, lastPlain_, lastCipher_};
  TCards cards(cards_);
  Decipher(cards, s, static_cast<uint8_t*>(buffer), count);
  std::memcpy(cards_, cards.place, 256);
  Keep(s.rotor, s.ratchet, s.avalanche, s.lastPlain, s.lastCipher);
}

void TSapphire::Keep(uint32_t rotor, uint32_t ratchet, uint32_t avalanche, uint32_t lastPlain, uint32_t lastCipher) {
  rotor_ = static_cast<uint8_t>(rotor);
  ratchet_ = static_cast<uint8_t>(ratchet);
  avalanche_ = static_cast<uint8_t>(avalanche);
  lastPlain_ = static_cast<uint8_t>(lastPlain);
  lastCipher_ = static_cast<uint8_t>(lastCipher);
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
