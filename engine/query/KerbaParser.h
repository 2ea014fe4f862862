// TKerbaParser: the scanner and the condition builder of the filter language.
//
// A filter text is a chain of comparisons joined by AND, each comparing a
// field with a constant, with another field, or with a LIKE pattern:
//
//   Title LIKE '%icon%' and Year >= 1900 and 'Full name' = Surname
//
// The scanner (Tokenize) cuts the text into tokens; it knows the words of a
// larger query language (SELECT, FROM, JOIN, GROUP BY, aggregate functions)
// and checks their form, but only the chain of comparisons is ever built
// (BuildConditions). Both run in time linear in the text, without recursion.
//
// Every failure raises EKerbaQueryError with the language's message text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FormatSettings.h"
#include "query/KerbaCondition.h"

namespace kerba {

struct TKerbaToken {
  std::string Text;  // keywords upper-cased, quoted texts without their quotes
  TKerbaTokenKind Kind = tkNone;
};

// The parts of a full query that this system never fills; kept in the shape
// the query language gives them.
struct TKerbaQJoin {
  std::string Text1, Text2, Text3, Text4;
  int32_t Value = 0;
};
struct TKerbaQColumn {
  std::string Text1, Text2, Text3, Text4;
  int32_t Value = 0;
};
struct TKerbaQSource {
  std::string Text1, Text2;
};

class TKerbaParser {
 public:
  TKerbaParser() = default;
  TKerbaParser(const TKerbaParser&) = delete;
  TKerbaParser& operator=(const TKerbaParser&) = delete;

  // Appends the tokens of text (trimmed of characters up to code 32 at both
  // ends) to Tokens; numbers take the decimal separator of fs. Raises
  // "Unmatched quote", "Invalid symbol in parameter/identificator/reserved
  // word", "Parameter %s is not valid identifier", "Unsupported function %s in
  // query", "Symbol %s is not supported in aggregate function argument" and
  // "Unmatched parentheses"; the tokens made before a failure stay. A quoted
  // text still open at the end of the text yields no token and no error.
  void Tokenize(std::string_view text, const TFormatSettings& fs = FormatSettings());

  // Reads Tokens from start and appends one condition per comparison to
  // conditions. Returns the index of the token BY when the chain ends with
  // GROUP BY, otherwise 0. Raises "Error in comparison expression" at a token
  // the chain does not allow there (the conditions built before stay); a
  // comparison cut short by the end of the tokens is dropped silently.
  int BuildConditions(TKerbaCFieldList& conditions, int start) const;

  std::vector<TKerbaToken> Tokens;
  std::vector<TKerbaQJoin> Joins;
  std::vector<TKerbaQColumn> Columns;
  std::vector<TKerbaQSource> Sources;
  TKerbaCFieldList Conditions;  // the parser's own; filters pass a list of their own
};

}  // namespace kerba
