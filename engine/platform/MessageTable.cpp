/*
 * Holds one installed replacement table in a function-local static, along with its prefix keys,
 * which SetMessageTable collects and sorts. LoadMessage replaces a whole text only.
 * LocalizeMessage also splits off a known prefix and localises the rest on its own, recursively.
 * FormatMessageText looks up its pattern through LoadMessage before filling it. No function takes
 * a lock, so installing a table must not overlap any lookup.
 */
#include "MessageTable.h"

#include <algorithm>
#include <vector>

namespace kerba {
namespace {

struct TInstalled {
  TMessageTable table;
  // The keys that end with ": ", longest first, so that the longest prefix wins.
  std::vector<std::string> prefixes;
};

TInstalled& Installed() {
  static TInstalled installed;
  return installed;
}

// At least one character must come before the ": ".
bool IsPrefixKey(std::string_view key) { return key.size() > 2 && key.substr(key.size() - 2) == ": "; }

}  // namespace

void SetMessageTable(TMessageTable table) {
  TInstalled& installed = Installed();
  installed.table = std::move(table);
  installed.prefixes.clear();
  for (const auto& entry : installed.table)
    if (IsPrefixKey(entry.first)) installed.prefixes.push_back(entry.first);
  // Longest first, so the first prefix that matches a message in LocalizeMessage is the longest
  // one that matches it.
  std::sort(installed.prefixes.begin(), installed.prefixes.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

const TMessageTable& MessageTable() { return Installed().table; }

std::string_view LoadMessage(std::string_view text) {
  const TMessageTable& table = Installed().table;
  if (table.empty()) return text;
  // The map is keyed by std::string, so the view is copied to build the key.
  const auto it = table.find(std::string(text));
  return it == table.end() ? text : std::string_view(it->second);
}

std::string LocalizeMessage(std::string_view message) {
  const TInstalled& installed = Installed();
  if (installed.table.empty()) return std::string(message);
  const auto it = installed.table.find(std::string(message));
  if (it != installed.table.end()) return it->second;
  for (const std::string& prefix : installed.prefixes) {
    // Each step strips at least three characters, so the recursion ends. With keys "A: " and "B:
    // ", the message "A: B: x" becomes A's replacement plus B's replacement plus "x", because the
    // rest is first looked up whole.
    if (message.substr(0, prefix.size()) == prefix)
      return installed.table.at(prefix) + LocalizeMessage(message.substr(prefix.size()));
  }
  return std::string(message);
}

std::string FormatMessageText(std::string_view pattern, std::initializer_list<std::string_view> args) {
  const std::string_view fmt = LoadMessage(pattern);
  std::string out;
  out.reserve(fmt.size() + 32);
  auto next = args.begin();
  for (size_t i = 0; i < fmt.size(); ++i) {
    const char c = fmt[i];
    // A lone "%" at the end and any "%" followed by another letter are copied as they are.
    if (c == '%' && i + 1 < fmt.size()) {
      const char k = fmt[i + 1];
      if (k == '%') {
        out += '%';
        ++i;
        continue;
      }
      if (k == 's' || k == 'd') {
        // A placeholder with no argument left produces nothing, and arguments beyond the
        // placeholders are ignored.
        if (next != args.end()) out.append(*next++);
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

}  // namespace kerba
