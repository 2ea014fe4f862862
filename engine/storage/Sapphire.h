// TSapphire: the Sapphire II stream cipher that protects table images.
//
// The state is a permutation of the 256 byte values (the cards) and five byte
// indices. Every keying is complete, so one object can serve every user in turn
// as long as each keys it first. Buffers are enciphered in place in one pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kerba {

class TSapphire {
 public:
  TSapphire();
  ~TSapphire();
  TSapphire(const TSapphire&) = delete;
  TSapphire& operator=(const TSapphire&) = delete;

  // Stores the key (its bytes, without a terminating zero) and runs the key
  // setup; an empty key gives the unkeyed state.
  void SetKey(std::string_view key);
  const std::string& Key() const { return key_; }

  uint8_t EncryptByte(uint8_t b);
  uint8_t DecryptByte(uint8_t c);
  void EncryptBuffer(void* buffer, size_t count);
  void DecryptBuffer(void* buffer, size_t count);

  // Zeroes the cards and the key text, then returns to the unkeyed state.
  void Burn();

  // State, for tests.
  uint8_t Rotor() const { return rotor_; }
  uint8_t Ratchet() const { return ratchet_; }
  uint8_t Avalanche() const { return avalanche_; }
  uint8_t LastPlain() const { return lastPlain_; }
  uint8_t LastCipher() const { return lastCipher_; }
  const uint8_t* Cards() const { return cards_; }

 private:
  void SetUnkeyed();
  void RunKeySetup();
  // Takes the indices a pass over a buffer ended with.
  void Keep(uint32_t rotor, uint32_t ratchet, uint32_t avalanche, uint32_t lastPlain, uint32_t lastCipher);

  uint8_t rotor_ = 1;
  uint8_t ratchet_ = 3;
  uint8_t avalanche_ = 5;
  uint8_t lastPlain_ = 7;
  uint8_t lastCipher_ = 11;
  uint8_t cards_[256];
  std::string key_;
};

// CRC-16/MODBUS (polynomial 0xA001 reflected, initial 0xFFFF) over size bytes.
uint16_t Crc16Modbus(const uint8_t* data, size_t size);

}  // namespace kerba
