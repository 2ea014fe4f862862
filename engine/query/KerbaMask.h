// TKerbaMask: a wildcard pattern compiled for matching texts, ignoring case.
//
// The filter language's LIKE comparisons use it: a pattern is compiled once
// into a short list of steps when a filter is prepared, and every record's
// text is then matched against those steps. "%" and "*" match any run of
// characters, "?" and "_" any one character (except right after a star, where
// they add nothing); every other character matches itself in any case, with
// no escape character and no character classes.
//
// Matching allocates nothing: it backtracks over a fixed stack of kMaxStars
// entries, and the compile limit on star steps keeps the stack from filling.
#pragma once

#include <memory>
#include <string_view>

namespace kerba {

class TKerbaMask {
 public:
  // The most steps of one mask that may skip characters.
  static constexpr int kMaxStars = 30;

  struct TStep {
    bool Star = false;  // may skip any run of characters before its own
    bool Any = false;   // matches exactly one character, whatever it is
    char Char = 0;      // the upper-cased character to match; the final step's is 0
    // The bytes that upper-case to Char, when there are no more than two
    // (a letter in either case), so a star step can look for them directly.
    bool TwoForms = false;
    unsigned char Form1 = 0;
    unsigned char Form2 = 0;
  };

  // Compiles pattern. Raises EKerbaMaskError "'%s' is an invalid mask at (%d)"
  // (the pattern, and the 1-based position of the character whose step is the
  // 31st with a star; the pattern's length + 1 for the final step).
  explicit TKerbaMask(std::string_view pattern);
  TKerbaMask(const TKerbaMask&) = delete;
  TKerbaMask& operator=(const TKerbaMask&) = delete;

  // Whether the whole text matches. Any text is accepted, zero bytes included;
  // never fails and never allocates.
  bool Matches(std::string_view text) const noexcept;

  // The compiled steps; the last one (the final step) matches the end of the text.
  int StepCount() const { return count_; }
  const TStep& Step(int index) const { return steps_[static_cast<size_t>(index)]; }

 private:
  std::unique_ptr<TStep[]> steps_;
  int count_ = 0;
};

}  // namespace kerba
