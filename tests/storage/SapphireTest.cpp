// The table cipher, against a plain byte-at-a-time model written from the
// cipher's description, and the CRC of the check block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/CheckBlock.h"
#include "storage/Sapphire.h"

namespace kerba {
namespace {

// A deliberately plain model of Sapphire II, one step per line.
struct ModelSapphire {
  unsigned rotor = 1, ratchet = 3, avalanche = 5, lastPlain = 7, lastCipher = 11;
  unsigned cards[256];

  explicit ModelSapphire(const std::string& key) {
    // With an empty key the deck stays reversed (card i is 255 - i) and the five indexes keep
    // their defaults of 1, 3, 5, 7 and 11; the Burn test expects exactly this state.
    for (int i = 0; i < 256; ++i) cards[i] = 255 - i;
    if (key.empty()) return;
    for (int i = 0; i < 256; ++i) cards[i] = i;
    unsigned keypos = 0, rsum = 0;
    const unsigned n = static_cast<unsigned>(key.size());
    for (int i = 255; i >= 1; --i) {
      unsigned limit = i, mask = 1;
      while (mask < limit) mask = mask * 2 + 1;
      unsigned retries = 0, u;
      do {
        // Each draw adds the next key byte to the card at the running sum. Wrapping to the key's
        // start also adds the key length, so "x" and "xx" give different decks.
        rsum = (cards[rsum] + static_cast<unsigned char>(key[keypos])) % 256;
        keypos++;
        if (keypos == n) {
          keypos = 0;
          rsum = (rsum + n) % 256;
        }
        retries++;
        u = rsum & mask;
        // After more than eleven draws the value is reduced modulo limit, which bounds the retries
        // and places u below i.
        if (retries > 11) u = u % limit;
      } while (u > limit);
      std::swap(cards[i], cards[u]);
    }
    rotor = cards[1];
    ratchet = cards[3];
    avalanche = cards[5];
    lastPlain = cards[7];
    // The last cipher index takes the card at the final running sum, so it depends on the whole
    // key schedule.
    lastCipher = cards[rsum];
  }

  unsigned Keystream() {
    ratchet = (ratchet + cards[rotor]) % 256;
    rotor = (rotor + 1) % 256;
    // The cards at the last cipher, ratchet, last plain and rotor positions rotate one place; when
    // two of these indexes coincide, the later writes win.
    unsigned t = cards[lastCipher];
    cards[lastCipher] = cards[ratchet];
    cards[ratchet] = cards[lastPlain];
    cards[lastPlain] = cards[rotor];
    cards[rotor] = t;
    avalanche = (avalanche + cards[t]) % 256;
    return cards[(cards[ratchet] + cards[rotor]) % 256] ^
           cards[cards[(cards[lastPlain] + cards[lastCipher] + cards[avalanche]) % 256]];
  }
  uint8_t Encrypt(uint8_t b) {
    unsigned c = b ^ Keystream();
    // Both the plain byte and the cipher byte feed the next keystream byte, so a decipherer must
    // record the recovered plain byte in the same way.
    lastPlain = b;
    lastCipher = c;
    return static_cast<uint8_t>(c);
  }
};

std::vector<uint8_t> Bytes(size_t n) {
  std::vector<uint8_t> v(n);
  // The i >> 3 term breaks the period of i * 37 alone; for example, i = 8 gives 296 + 1, stored as
  // 41.
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 37 + (i >> 3));
  return v;
}

TEST(Sapphire, MatchesTheModelForKeysOfEveryShape) {
  const std::string keys[] = {"a", "aa", "password", "{01234567-89AB-CDEF-0123-456789ABCDEF}",
                              std::string("\xCF\xE0\xF0\xEE\xEB\xFC"), std::string(300, 'k')};
  for (const auto& key : keys) {
    // The trace shows the key size, because some keys are not printable.
    SCOPED_TRACE(key.size());
    ModelSapphire model(key);
    TSapphire cipher;
    cipher.SetKey(key);
    EXPECT_EQ(cipher.Rotor(), model.rotor);
    EXPECT_EQ(cipher.LastCipher(), model.lastCipher);
    std::vector<uint8_t> data = Bytes(1000);
    std::vector<uint8_t> expected = data;
    for (auto& b : expected) b = model.Encrypt(b);
    cipher.EncryptBuffer(data.data(), data.size());
    EXPECT_EQ(data, expected);
  }
}

// Deciphering turns the cards as enciphering did: both sides end in the same
// state, over buffers long enough for every coincidence of the places a step
// writes.
TEST(Sapphire, DecipheringUndoesEncipheringForAnyLength) {
  for (size_t n : {size_t{1}, size_t{2}, size_t{38}, size_t{4097}, size_t{70000}}) {
    std::vector<uint8_t> data = Bytes(n);
    const std::vector<uint8_t> plain = data;
    TSapphire sender;
    sender.SetKey("secret");
    sender.EncryptBuffer(data.data(), n);
    // For very short buffers a cipher byte can equal its plain byte by chance, so the difference
    // is checked only from three bytes up.
    if (n > 2) {
      EXPECT_NE(data, plain);
    }
    TSapphire receiver;
    receiver.SetKey("secret");
    receiver.DecryptBuffer(data.data(), n);
    EXPECT_EQ(data, plain);
    // The whole internal state must match, not only the output bytes, so both sides can go on in
    // step.
    EXPECT_EQ(std::vector<uint8_t>(receiver.Cards(), receiver.Cards() + 256),
              std::vector<uint8_t>(sender.Cards(), sender.Cards() + 256));
    EXPECT_EQ(receiver.Rotor(), sender.Rotor());
    EXPECT_EQ(receiver.Ratchet(), sender.Ratchet());
    EXPECT_EQ(receiver.Avalanche(), sender.Avalanche());
    EXPECT_EQ(receiver.LastPlain(), sender.LastPlain());
    EXPECT_EQ(receiver.LastCipher(), sender.LastCipher());
  }
}

TEST(Sapphire, KeyingResetsAndTheStateRunsOnAcrossCalls) {
  std::vector<uint8_t> whole = Bytes(100), split = Bytes(100), again = Bytes(100);
  TSapphire cipher;
  cipher.SetKey("k1");
  cipher.EncryptBuffer(whole.data(), 100);
  cipher.SetKey("k1");
  // Splitting the buffer at 37 must give the same bytes as one call, because the state carries
  // across calls.
  cipher.EncryptBuffer(split.data(), 37);
  cipher.EncryptBuffer(split.data() + 37, 63);
  cipher.SetKey("other");
  // Keying with another key and then with k1 must restore the k1 starting state completely.
  cipher.SetKey("k1");
  for (auto& b : again) b = cipher.EncryptByte(b);
  EXPECT_EQ(whole, split);
  EXPECT_EQ(whole, again);
  // A null buffer of length zero must be accepted without touching memory.
  cipher.EncryptBuffer(nullptr, 0);  // nothing
}

TEST(Sapphire, RepeatedKeyCharacterGivesAnotherState) {
  TSapphire one, two;
  one.SetKey("x");
  two.SetKey("xx");
  EXPECT_NE(std::vector<uint8_t>(one.Cards(), one.Cards() + 256),
            std::vector<uint8_t>(two.Cards(), two.Cards() + 256));
}

TEST(Sapphire, BurnAndEmptyKeyGiveTheUnkeyedState) {
  TSapphire fresh;
  TSapphire cipher;
  cipher.SetKey("key");
  // Burn must clear the key and return to the same state as a fresh object.
  cipher.Burn();
  EXPECT_EQ(cipher.Key(), "");
  for (const TSapphire* c : {&fresh, &cipher}) {
    EXPECT_EQ(c->Rotor(), 1);
    EXPECT_EQ(c->Ratchet(), 3);
    EXPECT_EQ(c->Avalanche(), 5);
    EXPECT_EQ(c->LastPlain(), 7);
    EXPECT_EQ(c->LastCipher(), 11);
    EXPECT_EQ(c->Cards()[0], 255);
    EXPECT_EQ(c->Cards()[255], 0);
  }
  TSapphire empty;
  empty.SetKey("abc");
  // An empty key after a real one must bring back the reversed deck.
  empty.SetKey("");
  EXPECT_EQ(empty.Cards()[0], 255);
}

TEST(CheckBlock, CrcAndPasswordTest) {
  const std::string check = "123456789";
  EXPECT_EQ(Crc16Modbus(reinterpret_cast<const uint8_t*>(check.data()), check.size()), 0x4B37);

  const std::string text = "{01234567-89AB-CDEF-0123-456789ABCDEF}";
  TKerbaCheckBlock plain = MakeCheckBlock(text);
  EXPECT_EQ(CheckText(plain), text);
  EXPECT_EQ(Crc16Modbus(plain.data(), plain.size()), 0);  // text plus its own CRC

  TKerbaCheckBlock stored = plain;
  TSapphire cipher;
  cipher.SetKey("pw");
  // Only the first kCheckTextSize bytes are enciphered; the rest of the block stays as made.
  cipher.EncryptBuffer(stored.data(), kCheckTextSize);
  TKerbaCheckBlock out{};
  // Passwords differing only in case, or empty, must fail and leave out equal to a
  // value-initialised block.
  EXPECT_FALSE(TryCheckBlock(cipher, stored, "PW", out));
  EXPECT_FALSE(TryCheckBlock(cipher, stored, "", out));
  EXPECT_EQ(out, TKerbaCheckBlock{});
  // ASSERT stops the test here, because the next check compares out against plain.
  ASSERT_TRUE(TryCheckBlock(cipher, stored, "pw", out));
  EXPECT_EQ(out, plain);
}

}  // namespace
}  // namespace kerba
