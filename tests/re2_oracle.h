// tests/re2_oracle.h: the rules run through RE2, the well-kept engine that
// our own matcher is checked against.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <re2/re2.h>

namespace deckfetch::tests {

// `rule` in RE2's syntax: ".", ".*?" and the group as they stand, every
// other character quoted.
inline std::string as_re2(std::string_view rule) {
  std::string out;
  for (size_t i = 0; i < rule.size();) {
    if (rule.substr(i, 3) == ".*?") {
      out += ".*?";
      i += 3;
    } else if (rule[i] == '.' || rule[i] == '(' || rule[i] == ')' || static_cast<unsigned char>(rule[i]) >= 0x80) {
      out += rule[i++];
    } else {
      out += re2::RE2::QuoteMeta(std::string(1, rule[i++]));
    }
  }
  return out;
}

// Every capture of `re` in `text`, each search resuming at the end of the
// last match.
inline std::vector<std::string> re2_captures(const re2::RE2& re, std::string_view text) {
  std::vector<std::string> out;
  re2::StringPiece match[2];
  const re2::StringPiece whole(text.data(), text.size());
  size_t pos = 0;
  while (pos <= text.size() && re.Match(whole, pos, text.size(), re2::RE2::UNANCHORED, match, 2)) {
    out.emplace_back(match[1].data(), match[1].size());
    const auto end = static_cast<size_t>(match[0].data() + match[0].size() - text.data());
    pos = end > pos ? end : pos + 1;
  }
  return out;
}

// The same for `rule` of our notation; empty when RE2 refuses it.
inline std::vector<std::string> re2_find_all(std::string_view rule, std::string_view text) {
  const re2::RE2 re(as_re2(rule), re2::RE2::Quiet);
  if (!re.ok()) return {};
  return re2_captures(re, text);
}

}  // namespace deckfetch::tests
