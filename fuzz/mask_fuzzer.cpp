// TKerbaMask on any pattern and text, checked against a plain matcher written
// here from the mask's rules.
//
// The input's first byte gives the pattern's length (modulo what is left); the
// pattern follows and the rest is the text. Compiling must raise exactly when
// the pattern holds more than 30 star steps, naming the right position; on
// short texts without zero bytes, Matches must agree with the plain matcher.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Cp1251.h"
#include "query/KerbaMask.h"
#include "query/KerbaQueryErrors.h"

namespace {

[[noreturn]] void Fault(const char* what, std::string_view pattern, std::string_view text) {
  std::fprintf(stderr, "mask fault: %s; pattern '%.*s' text '%.*s'\n", what, static_cast<int>(pattern.size()),
               pattern.data(), static_cast<int>(text.size()), text.data());
  std::abort();
}

// The mask's rules, step by step: "%" and "*" make the next step skip any run
// of characters; "?" and "_" match one character, except while a skip is
// pending, when they add nothing; every other character matches itself in
// any case; the final step matches the end of the text.
struct TPlainStep {
  bool star = false;
  bool any = false;
  bool final = false;
  char upper = 0;
};

struct TPlainMask {
  std::vector<TPlainStep> steps;
  int starSteps = 0;
  size_t overflowAt = 0;  // 1-based position of the 31st star step's character; 0 when none
};

TPlainMask CompilePlain(std::string_view pattern) {
  TPlainMask mask;
  bool pending = false;
  auto append = [&](TPlainStep step, size_t position) {
    step.star = pending;
    pending = false;
    if (step.star && ++mask.starSteps == kerba::TKerbaMask::kMaxStars + 1 && mask.overflowAt == 0)
      mask.overflowAt = position;
    mask.steps.push_back(step);
  };
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '%' || c == '*') {
      pending = true;
    } else if (c == '?' || c == '_') {
      if (!pending) append({false, true, false, 0}, i + 1);
    } else {
      append({false, false, false, kerba::UpperChar(c)}, i + 1);
    }
  }
  append({false, false, true, 0}, pattern.size() + 1);
  return mask;
}

// Whether text from position p matches the steps from index i. Plain
// recursion, memoised so that patterns with many stars stay quick.
bool PlainMatch(const TPlainMask& mask, std::string_view text, size_t i, size_t p, std::vector<int8_t>& memo) {
  int8_t& known = memo[i * (text.size() + 1) + p];
  if (known >= 0) return known != 0;
  const TPlainStep& step = mask.steps[i];
  bool result = false;
  for (size_t q = p; q <= text.size() && !result; ++q) {
    if (step.final) {
      result = q == text.size();
    } else if (q < text.size() && (step.any || kerba::UpperChar(text[q]) == step.upper)) {
      result = PlainMatch(mask, text, i + 1, q + 1, memo);
    }
    if (!step.star) break;
  }
  known = result ? 1 : 0;
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t patternLength = input.empty() ? 0 : data[0] % (input.size() + 1);
  const std::string_view pattern = input.substr(0, patternLength);
  const std::string_view text = input.substr(patternLength);

  const TPlainMask plain = CompilePlain(pattern);
  try {
    const kerba::TKerbaMask mask(pattern);
    if (plain.overflowAt != 0) Fault("a mask with too many stars compiles", pattern, text);
    const bool matches = mask.Matches(text);
    // Texts in a table end at their first zero byte; beyond that the rules say nothing.
    if (text.size() <= 64 && text.find('\0') == std::string_view::npos) {
      std::vector<int8_t> memo(plain.steps.size() * (text.size() + 1), -1);
      if (matches != PlainMatch(plain, text, 0, 0, memo)) Fault(matches ? "matches wrongly" : "misses a match", pattern, text);
    }
  } catch (const kerba::EKerbaMaskError& error) {
    if (plain.overflowAt == 0) Fault("a valid mask is refused", pattern, text);
    const std::string position = "at (" + std::to_string(plain.overflowAt) + ")";
    const std::string& message = error.Message;
    if (message.size() < position.size() || message.compare(message.size() - position.size(), position.size(), position) != 0)
      Fault("the mask error names the wrong position", pattern, message);
  }
  return 0;
}
