/*
 * Turns filter text into tokens, and tokens into a chain of conditions. Tokenize trims blanks and
 * control bytes from both ends of the text. TScanner then walks it as a small state machine,
 * appending each token to Tokens and raising a query error on a bad symbol, an unclosed quote,
 * unbalanced parentheses or an unsupported function. BuildConditions reads Tokens from a start
 * index with a second state machine, pushing one condition per comparison, with comparisons joined
 * by AND. Conditions pushed before an error stay in the list.
 */
#include "query/KerbaParser.h"

#include <array>

#include "platform/Cp1251.h"
#include "query/KerbaQueryErrors.h"

namespace kerba {

namespace {

// Words are matched here after upper-casing, so keywords are recognised in any case.
constexpr std::array<std::string_view, 22> kKeywords = {
    "SELECT", "FROM", "WHERE", "AS",  "AND", "OR",  "NOT",  "NULL",  "JOIN",     "LEFT",  "ON",
    "LIKE",   "GROUP", "BY",   "SUM", "MAX", "MIN", "AVG", "TRUE", "FALSE", "DISTINCT", "COUNT"};

bool IsKeyword(std::string_view upper) {
  for (std::string_view keyword : kKeywords)
    if (keyword == upper) return true;
  return false;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsWordChar(char c) { return c == '$' || c == '_' || IsDigit(c) || IsLetter(c); }
// The blanks are tab, line feed, carriage return and space.
bool IsBlank(char c) { return c == 9 || c == 10 || c == 13 || c == 32; }
bool IsOperatorChar(char c) { return std::string_view("()*+,-./<=>").find(c) != std::string_view::npos; }

// While scanning, a word may hold '$', but an identifier may not: "a$b" is scanned as one word and
// then rejected as no valid identifier.
bool IsValidIdentifier(std::string_view word) {
  if (word.empty() || !(IsLetter(word[0]) || word[0] == '_')) return false;
  for (char c : word)
    if (!(IsLetter(c) || IsDigit(c) || c == '_')) return false;
  return true;
}

TKerbaTokenKind FunctionKind(std::string_view upper) {
  if (upper == "COUNT") return tkCount;
  if (upper == "SUM") return tkSum;
  if (upper == "MAX") return tkMax;
  if (upper == "MIN") return tkMin;
  if (upper == "AVG") return tkAvg;
  return tkNone;
}

// The scanner's walk over one text; see Tokenize.
class TScanner {
 public:
  TScanner(std::string_view text, char decimalSeparator, std::vector<TKerbaToken>& tokens)
      : text_(text), decimal_(decimalSeparator), tokens_(tokens) {}

  void Run() {
    enum class TState { Start, Word, Quoted, Blank, Number };
    TState state = TState::Start;
    while (at_ < text_.size()) {
      const char c = text_[at_];
      // A zero byte ends the scan as if the text ended there.
      if (c == '\0') break;
      // Past the end, next reads as '\0', which is no word character, digit or quote, so the
      // lookahead tests below close the current token.
      const char next = at_ + 1 < text_.size() ? text_[at_ + 1] : '\0';
      switch (state) {
        case TState::Start:
          // The opening quote is kept in token_ so that the substr(1) when the text is emitted
          // drops exactly it.
          if (c == '\'' || c == '"') {
            token_ += c;
            quote_ = c;
            state = TState::Quoted;
            ++at_;
          } else if (IsBlank(c)) {
            state = TState::Blank;
            ++at_;
          } else if (IsOperatorChar(c)) {
            ScanOperator(c, next);
          } else {
            // Nothing is consumed here: the next pass reads the same character in its new state.
            // Any character that is no digit falls to Word, which raises SInvalidSymbol if it is
            // no word character.
            state = IsDigit(c) ? TState::Number : TState::Word;
          }
          break;
        case TState::Word:
          if (!IsWordChar(c)) QueryError(SInvalidSymbol);
          token_ += c;
          ++at_;
          // The word ends once the next character cannot continue it: in "Name=", the token is
          // classified on 'e', and '=' is read next from Start.
          if (!IsWordChar(next)) {
            ClassifyWord(next);
            state = TState::Start;
          }
          break;
        case TState::Quoted:
          if (c != quote_) {
            // An unclosed quote is found on the last character: in 'abc, the character c has no
            // next character, so an error is raised.
            if (next == '\0') QueryError(SUnmatchedQuote);
            token_ += c;
            ++at_;
          } else if (next == quote_) {
            // Both quote characters are skipped without appending: 'it''s' yields the text its.
            at_ += 2;  // a doubled quote character is dropped
          } else {
            // The text without the opening quote; the closing one is not added.
            Emit(tkText, token_.substr(1));
            state = TState::Start;
            ++at_;
          }
          break;
        case TState::Blank:
          if (IsBlank(c))
            ++at_;
          else
            state = TState::Start;
          break;
        case TState::Number:
          token_ += c;
          ++at_;
          // A number runs on through digits, '-' and the decimal separator. "1-2" is one number
          // token "1-2", while "12ab" gives the number "12" and then the word "ab".
          if (!(IsDigit(next) || next == '-' || next == decimal_)) {
            Emit(tkNumber, token_);
            state = TState::Start;
          }
          break;
      }
    }
    // Only parentheses that became tokens are counted; a function's parentheses are not part of
    // this balance.
    if (opened_ != closed_) QueryError(SUnmatchedParentheses);
  }

 private:
  void Emit(TKerbaTokenKind kind, std::string text) {
    tokens_.push_back(TKerbaToken{std::move(text), kind});
    token_.clear();
  }

  void ScanOperator(char c, char next) {
    // Inside an aggregate's parentheses only '.' and ')' are accepted, so "SUM(a+b)" raises at
    // '+'.
    if (aggregate_ && c != '.' && c != ')') QueryError(SSymbolInAggregate, {std::string_view(&c, 1)});
    const char pair[2] = {c, next};
    const std::string_view two(pair, 2);
    // Two-character comparisons are tried first, so ">=" is not split into ">" and "=". At the end
    // of the text the pair holds '\0' and never matches.
    if (two == ">=" || two == "<=" || two == "<>" || two == "*=") {
      Emit(tkComparison, std::string(two));
      at_ += 2;
      return;
    }
    switch (c) {
      case '(':
        Emit(tkOpenParen, "(");
        ++opened_;
        break;
      case ')':
        // This ')' closes the aggregate whose '(' ClassifyWord consumed, so neither becomes a
        // token.
        if (aggregate_) {
          aggregate_ = false;
        } else {
          Emit(tkCloseParen, ")");
          ++closed_;
        }
        break;
      case '*': Emit(tkStar, "*"); break;
      case '+':
      case '-':
      case '/': Emit(tkArithmetic, std::string(1, c)); break;
      case ',': Emit(tkComma, ","); break;
      case '.': Emit(tkDot, "."); break;
      default: Emit(tkComparison, std::string(1, c)); break;  // "<", "=", ">"
    }
    ++at_;
  }

  // The word in token_ ended; after is the character that follows it.
  void ClassifyWord(char after) {
    std::string upper = AsciiUpperCase(token_);
    if (IsKeyword(upper)) {
      // These keywords get kinds of their own wherever they stand. The other keywords become
      // functions only when "(" follows at once, so "SUM (x)", with a space, gives the keyword SUM
      // and then an open-parenthesis token.
      if (upper == "OR" || upper == "AND" || upper == "NOT") return Emit(tkLogical, std::move(upper));
      if (upper == "NULL") return Emit(tkNull, std::move(upper));
      if (upper == "TRUE") return Emit(tkTrue, std::move(upper));
      if (upper == "FALSE") return Emit(tkFalse, std::move(upper));
      if (after != '(') return Emit(tkKeyword, std::move(upper));
      const TKerbaTokenKind function = FunctionKind(upper);
      // A keyword directly before "(" that is no function, such as "WHERE(", raises.
      if (function == tkNone) QueryError(SUnsupportedFunction, {upper});
      // The function's "(" belongs to it: neither a token nor counted.
      Emit(function, std::move(upper));
      aggregate_ = true;
      // at_ already points at the '(' that followed the word, so this skips it.
      ++at_;
      return;
    }
    // The identifier keeps its original case; only the keyword test used the upper-cased copy.
    if (!IsValidIdentifier(token_)) QueryError(SNotValidIdentifier, {token_});
    Emit(tkIdentifier, token_);
  }

  std::string_view text_;
  char decimal_;
  std::vector<TKerbaToken>& tokens_;
  size_t at_ = 0;
  std::string token_;
  char quote_ = '\'';
  bool aggregate_ = false;
  int opened_ = 0;
  int closed_ = 0;
};

// Bytes up to 32 count as blanks or controls. A text made only of them becomes empty and yields no
// tokens.
std::string_view TrimControls(std::string_view text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= 32) ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32) --last;
  return text.substr(first, last - first);
}

TKerbaOperator OperatorOf(std::string_view text) {
  if (text == "=") return opEqual;
  if (text == ">") return opGreater;
  if (text == "<") return opLess;
  if (text == ">=") return opGreaterEqual;
  if (text == "<=") return opLessEqual;
  if (text == "<>") return opNotEqual;
  if (text == "*=") return opAny;
  return opNone;
}

bool IsRightValueKind(TKerbaTokenKind kind) {
  return kind == tkIdentifier || kind == tkText || kind == tkNumber || kind == tkNull || kind == tkTrue ||
         kind == tkFalse;
}

[[noreturn]] void ComparisonError() { QueryError(SErrorInComparison); }

}  // namespace

void TKerbaParser::Tokenize(std::string_view text, const TFormatSettings& fs) {
  // Tokenize only appends tokens; it does not clear Tokens itself.
  TScanner(TrimControls(text), fs.DecimalSeparator, Tokens).Run();
}

int TKerbaParser::BuildConditions(TKerbaCFieldList& conditions, int start) const {
  enum class TState { LeftStart, LeftName, Operator, RightStart, RightValue, Joiner };
  TState state = TState::LeftStart;
  auto piece = std::make_unique<TKerbaCField>();
  bool minus = false;
  const size_t count = Tokens.size();
  // A negative start reads from the first token.
  size_t at = start < 0 ? 0 : static_cast<size_t>(start);
  while (at < count) {
    const TKerbaToken& token = Tokens[at];
    const TKerbaToken* next = at + 1 < count ? &Tokens[at + 1] : nullptr;
    switch (state) {
      case TState::LeftStart:
        // For "t.Name", the qualifier and the dot are consumed, and LeftName then reads Name.
        // Without a qualifier the state changes and the same token is read again.
        if (token.Kind == tkIdentifier && next != nullptr && next->Kind == tkDot) {
          piece->LeftQualifier = token.Text;
          at += 2;
        }
        state = TState::LeftName;
        break;
      case TState::LeftName:
        // The left side may be quoted text as well as an identifier.
        if (token.Kind != tkIdentifier && token.Kind != tkText) ComparisonError();
        piece->LeftName = token.Text;
        piece->LeftKind = token.Kind;
        ++at;
        state = TState::Operator;
        break;
      case TState::Operator:
        if (token.Kind == tkKeyword && token.Text == "LIKE")
          piece->Operator = opLike;
        else if (token.Kind == tkComparison)
          piece->Operator = OperatorOf(token.Text);
        else
          ComparisonError();
        ++at;
        state = TState::RightStart;
        break;
      case TState::RightStart:
        if (token.Kind == tkIdentifier && next != nullptr && next->Kind == tkDot) {
          piece->RightQualifier = token.Text;
          at += 2;
        } else if (token.Kind == tkArithmetic) {
          // A minus is accepted only right before a number: "x = -5" gives the right operand "-5",
          // while "x = -y" raises.
          if (token.Text != "-" || next == nullptr || next->Kind != tkNumber) ComparisonError();
          minus = true;
          ++at;
        }
        state = TState::RightValue;
        break;
      case TState::RightValue:
        if (!IsRightValueKind(token.Kind)) ComparisonError();
        piece->RightOperand = minus ? "-" + token.Text : token.Text;
        piece->RightKind = token.Kind;
        minus = false;
        conditions.push_back(std::move(piece));
        piece = std::make_unique<TKerbaCField>();
        ++at;
        state = TState::Joiner;
        break;
      case TState::Joiner:
        // Only a token whose text is "AND" joins comparisons; OR, NOT or anything else here raises
        // a comparison error.
        if (token.Text == "AND") {
          ++at;
          state = TState::LeftStart;
        } else if (token.Text == "GROUP" && next != nullptr && next->Text == "BY") {
          // The returned index is that of BY, the token after GROUP.
          return static_cast<int>(at + 1);
        } else {
          ComparisonError();
        }
        break;
    }
  }
  // Reaching the end of the tokens gives 0.
  return 0;
}

}  // namespace kerba
