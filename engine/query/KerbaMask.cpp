#include "query/KerbaMask.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/Cp1251.h"
#include "query/KerbaCaseTable.h"
#include "query/KerbaQueryErrors.h"
#include "storage/StorageMessages.h"

namespace kerba {

namespace {

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

// The high bit of every byte of v that is zero; the lowest one is exact.
inline uint64_t ZeroBytes(uint64_t v) { return (v - kOnes) & ~v & kHighs; }

// The first position in [p, n) that holds a or b; n when none. Eight bytes
// are looked at together, never one past n.
size_t FindEither(const unsigned char* s, size_t p, size_t n, unsigned char a, unsigned char b) {
  const uint64_t wantA = kOnes * a;
  const uint64_t wantB = kOnes * b;
  for (; p + 8 <= n; p += 8) {
    uint64_t word;
    std::memcpy(&word, s + p, 8);
    const uint64_t hits = ZeroBytes(word ^ wantA) | ZeroBytes(word ^ wantB);
    if (hits != 0) return p + static_cast<size_t>(std::countr_zero(hits) >> 3);
  }
  for (; p < n; ++p)
    if (s[p] == a || s[p] == b) return p;
  return n;
}

// Fills the forms of a step: the bytes that upper-case to its character.
void FindForms(TKerbaMask::TStep& step, const unsigned char* upper) {
  int count = 0;
  for (int c = 0; c < 256; ++c) {
    if (upper[c] != static_cast<unsigned char>(step.Char)) continue;
    if (++count > 2) return;
    (count == 1 ? step.Form1 : step.Form2) = static_cast<unsigned char>(c);
  }
  if (count == 1) step.Form2 = step.Form1;
  step.TwoForms = count >= 1;
}

}  // namespace

TKerbaMask::TKerbaMask(std::string_view pattern) {
  // A pattern never compiles to more steps than it has characters, plus the final one.
  steps_ = std::make_unique<TStep[]>(pattern.size() + 1);
  bool pendingStar = false;
  int stars = 0;
  auto append = [&](bool any, char ch, size_t position) {
    if (pendingStar && ++stars > kMaxStars)
      throw EKerbaMaskError(FormatStorageMessage(SInvalidMask, {pattern, std::to_string(position)}));
    TStep& step = steps_[static_cast<size_t>(count_++)];
    step = TStep{pendingStar, any, ch};
    if (pendingStar && !any) FindForms(step, UpperCharTable());
    pendingStar = false;
  };
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '%' || c == '*') {
      pendingStar = true;
    } else if (c == '?' || c == '_') {
      // Right after a star one character more or less makes no difference to
      // what the star may skip, so the step is dropped and the star stays.
      if (!pendingStar) append(true, 0, i + 1);
    } else {
      append(false, UpperChar(c), i + 1);
    }
  }
  append(false, 0, pattern.size() + 1);
}

bool TKerbaMask::Matches(std::string_view text) const noexcept {
  struct TEntry {
    size_t Position;
    int Step;
  };
  TEntry stack[kMaxStars];
  int depth = 0;

  const unsigned char* upper = UpperCharTable();
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  const int last = count_ - 1;  // the final step
  const TStep* steps = steps_.get();

  size_t p = 0;
  int i = 0;
  for (;;) {
    // One try from position p and step i.
    bool failed = false;
    for (; i < last; ++i) {
      const TStep& step = steps[i];
      if (step.Star) {
        if (step.TwoForms) {
          p = FindEither(s, p, n, step.Form1, step.Form2);
        } else {
          const unsigned char want = static_cast<unsigned char>(step.Char);
          while (p < n && upper[s[p]] != want) ++p;
        }
        // No occurrence of this step's character is left. Every other way of
        // matching reaches this step at this position or later (a later try
        // takes a later occurrence of an earlier star's character, and each
        // step after it then starts no earlier than now), so none can
        // succeed: the search stops instead of trying each earlier star
        // again, which would take time exponential in the stars.
        if (p == n) return false;
        // A later try starts this step again after this occurrence. Entries
        // carry increasing step numbers, so the stack never holds more than
        // the mask's star steps; the guard only keeps that promise explicit.
        if (depth < kMaxStars) stack[depth++] = TEntry{p + 1, i};
      } else if (p == n) {
        // The text ran out before the steps did; every other way reaches this
        // step no earlier, and runs out as well.
        return false;
      } else if (!step.Any && upper[s[p]] != static_cast<unsigned char>(step.Char)) {
        failed = true;
        break;
      }
      ++p;
    }
    // The final step matches the end of the text; with a star it skips to it.
    if (!failed && (steps[last].Star || p == n)) return true;
    if (depth == 0) return false;
    --depth;
    p = stack[depth].Position;
    i = stack[depth].Step;
  }
}

}  // namespace kerba
