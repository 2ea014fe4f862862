// The engine's message texts as the user reads them.
//
// Every text that the engine raises or shows is written in English in the
// code (the constants that KerbaConst gathers), and those English texts are
// what the engine's own tests check. An application may install a table that
// replaces them, keyed by the English text as gettext keys by its msgid, the
// way localised applications of this kind always replaced a library's
// resource strings: the converter and the viewer install Russian texts.
//
// A pattern ("Field '%s' not found") is replaced before it is filled in, so a
// replacement keeps the placeholders of its English text, in the same order.
// A key that ends with ": " ("Error opening table: ") is a prefix: a message
// that begins with it gets the prefix's replacement and the rest is looked up
// on its own. All texts are code page 1251, like every text the engine carries.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kerba {

using TMessageTable = std::unordered_map<std::string, std::string>;

// Installs the replacements (an empty table restores the English texts). Not
// to be called while another thread raises engine errors.
void SetMessageTable(TMessageTable table);
// The installed table; empty when the English texts are in use.
const TMessageTable& MessageTable();

// The replacement of text when the table has one, text itself otherwise. The
// view stays valid until the next SetMessageTable, or as long as text does.
std::string_view LoadMessage(std::string_view text);
// A whole message as it is about to reach the user: looked up whole, and
// otherwise as a known prefix followed by a message of its own.
std::string LocalizeMessage(std::string_view message);
// The pattern's replacement with each "%s" or "%d" replaced by the next
// argument, in order; "%%" is a percent sign. Numbers come formatted.
std::string FormatMessageText(std::string_view pattern, std::initializer_list<std::string_view> args);

}  // namespace kerba
