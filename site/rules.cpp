#include "site/rules.h"

#include <cstdint>
#include <cstring>
#include <optional>

#include "base/failure.h"
#include "base/messages.h"
#include "base/utf8.h"

namespace deckfetch::site {

namespace {

// A rule is a chain of pieces joined by ".*?". Each piece is a fixed number
// of characters, so the first piece fixes where a match starts, and taking
// every later piece at its earliest place on the line gives exactly the
// leftmost match with its lazy runs settled shortest first. When a later
// piece is missing from the rest of the line, no later start on that line
// can match either, so the search moves on to the next line.

struct atom {
  bool any;  // "." : one character but a line feed
  std::string text;  // otherwise: these bytes
  size_t rare = 0;  // the offset in `text` of its rarest byte
};

struct mark {
  size_t piece = 0;
  size_t atom = 0;  // the mark stands before this atom of the piece
};

struct compiled_rule {
  std::vector<std::vector<atom>> pieces;
  mark open, close;
  atom required;  // the longest literal: every match holds it
};

struct span {
  size_t begin, end;
};

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the UTF-8 sequence at `pos`: a lead byte C2 to F4 and the
// continuation bytes it announces, whatever value they make; a byte that
// starts no such sequence counts as one character of its own.
size_t char_length(std::string_view text, size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) return 1;
  const base::utf8_character c = base::utf8_at(text, pos);
  return lead >= 0xC2 && lead <= 0xF4 && c.run >= c.announced ? c.announced : 1;
}

// How common a byte is in the site's pages (markup, Latin letters and
// Chinese text in UTF-8): the lower, the rarer. Searching for the rarest
// byte of a literal with memchr skips most of a page at once.
int commonness(unsigned char b) {
  if (b >= 'a' && b <= 'z') return 9;
  if (b == ' ' || b == '<' || b == '>' || b == '/' || b == '"' || b == '=' || b == '.') return 8;
  if (b >= 0xE4 && b <= 0xE9) return 7;  // leads of most Chinese characters
  if (b >= '0' && b <= '9') return 6;
  if ((b >= 'A' && b <= 'Z') || b == '\n' || b == '\r' || b == '\t' || b == '-' || b == ':' || b == ';') return 5;
  if (b >= 0x80 && b <= 0xBF) return 4;
  return 2;
}

compiled_rule compile(std::string_view rule) {
  compiled_rule r;
  r.pieces.emplace_back();
  bool opened = false, closed = false, in_literal = false;
  const auto fail = [&](const std::string& why) { return base::failure(base::message("rule \"%s\": %s", rule, why)); };
  for (size_t i = 0; i < rule.size();) {
    auto& atoms = r.pieces.back();
    const char c = rule[i];
    if (c == '(' || c == ')') {
      if (c == '(' ? opened : !opened || closed) throw fail(base::message("needs exactly one \"(\" before one \")\""));
      (c == '(' ? r.open : r.close) = {r.pieces.size() - 1, atoms.size()};
      (c == '(' ? opened : closed) = true;
      in_literal = false;
      ++i;
    } else if (c == '.' && rule.substr(i, 3) == ".*?") {
      r.pieces.emplace_back();
      in_literal = false;
      i += 3;
    } else if (c == '.') {
      atoms.push_back({true, {}});
      in_literal = false;
      ++i;
    } else if (c == '*' || c == '?') {
      throw fail(base::message("\"*\" and \"?\" stand only in \".*?\""));
    } else if (c == '\n') {
      throw fail(base::message("a rule holds no line feed"));
    } else {
      const size_t length = char_length(rule, i);
      if (!in_literal) atoms.push_back({false, {}});
      atoms.back().text.append(rule.substr(i, length));
      in_literal = true;
      i += length;
    }
  }
  if (!closed) throw fail(base::message("needs exactly one \"(\" before one \")\""));
  for (auto& atoms : r.pieces)
    for (atom& a : atoms) {
      const auto rank = [&](size_t i) { return commonness(static_cast<unsigned char>(a.text[i])); };
      for (size_t i = 1; i < a.text.size(); ++i)
        if (rank(i) <= rank(a.rare)) a.rare = i;
      if (a.text.size() > r.required.text.size()) r.required = a;
    }
  return r;
}

// Where the line holding `to` starts, or `from` when that is later. Eight
// bytes at a time: the scan may cross a whole long line.
size_t line_start(std::string_view text, size_t from, size_t to) {
  constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
  while (to >= from + 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + to - 8, 8);
    const std::uint64_t x = word ^ (ones * '\n');
    if (((x - ones) & ~x & highs) != 0) break;
    to -= 8;
  }
  while (to > from && text[to - 1] != '\n') --to;
  return to;
}

// The first place at or after `from` where the literal `a` starts and ends
// by `limit`, found by memchr on its rarest byte.
size_t find_literal(std::string_view text, const atom& a, size_t from, size_t limit) {
  const std::string_view literal = a.text;
  const size_t rare = a.rare;
  for (size_t search = from + rare; search + literal.size() - rare <= limit;) {
    const void* hit = std::memchr(text.data() + search, literal[rare], limit - search - (literal.size() - rare - 1));
    if (!hit) return std::string_view::npos;
    const auto at = static_cast<size_t>(static_cast<const char*>(hit) - text.data()) - rare;
    if (text.compare(at, literal.size(), literal) == 0) return at;
    search = at + rare + 1;
  }
  return std::string_view::npos;
}

// The end of `atoms` matched at `pos`, or nothing when they do not match
// there before `limit`.
std::optional<size_t> match_at(const std::vector<atom>& atoms, std::string_view text, size_t pos, size_t limit) {
  for (const atom& a : atoms) {
    if (a.any) {
      if (pos >= limit || text[pos] == '\n') return std::nullopt;
      pos += char_length(text, pos);
      if (pos > limit) return std::nullopt;
    } else {
      if (a.text.size() > limit - pos || text.compare(pos, a.text.size(), a.text) != 0) return std::nullopt;
      pos += a.text.size();
    }
  }
  return pos;
}

// The earliest place at or after `from` where `atoms` match, ending by `limit`.
std::optional<span> find_piece(const std::vector<atom>& atoms, std::string_view text, size_t from, size_t limit) {
  size_t leading_any = 0;
  while (leading_any < atoms.size() && atoms[leading_any].any) ++leading_any;
  if (leading_any == atoms.size()) {
    for (size_t p = from; p <= limit; p += p < limit ? char_length(text, p) : 1)
      if (const auto end = match_at(atoms, text, p, limit)) return span{p, *end};
    return std::nullopt;
  }
  // Look for the first literal, then step back over the "."s
  // that stand before it.
  const atom& anchor = atoms[leading_any];
  for (size_t search = from + leading_any; search < limit;) {
    const size_t at = find_literal(text, anchor, search, limit);
    if (at == std::string_view::npos) return std::nullopt;
    size_t p = at;
    bool room = true;
    for (size_t i = 0; i < leading_any && room; ++i) {
      if (p == from) {
        room = false;
        break;
      }
      --p;
      for (int back = 0; back < 3 && p > from && is_continuation(static_cast<unsigned char>(text[p])); ++back) --p;
    }
    if (room)
      if (const auto end = match_at(atoms, text, p, limit)) return span{p, *end};
    search = at + 1;
  }
  return std::nullopt;
}

size_t offset_of(const mark& m, const compiled_rule& r, const std::vector<span>& places, std::string_view text) {
  size_t pos = places[m.piece].begin;
  const auto& atoms = r.pieces[m.piece];
  for (size_t i = 0; i < m.atom; ++i) pos += atoms[i].any ? char_length(text, pos) : atoms[i].text.size();
  return pos;
}

}  // namespace

std::vector<std::string> find_all(std::string_view rule, std::string_view text) {
  const compiled_rule r = compile(rule);
  std::vector<std::string> captures;
  std::vector<span> places(r.pieces.size());
  size_t pos = 0;
  while (pos <= text.size()) {
    // A match lies on one line with the rule's longest literal, so lines
    // before the next one that holds it are skipped whole.
    if (!r.required.text.empty()) {
      const size_t next = find_literal(text, r.required, pos, text.size());
      if (next == std::string_view::npos) break;
      pos = line_start(text, pos, next);
    }
    const auto first = find_piece(r.pieces[0], text, pos, text.size());
    if (!first) break;
    const void* line_feed = std::memchr(text.data() + first->begin, '\n', text.size() - first->begin);
    const size_t line_end =
        line_feed ? static_cast<size_t>(static_cast<const char*>(line_feed) - text.data()) : text.size();
    places[0] = *first;
    bool matched = true;
    for (size_t i = 1; i < r.pieces.size() && matched; ++i) {
      const auto next = find_piece(r.pieces[i], text, places[i - 1].end, line_end);
      if (next) places[i] = *next;
      matched = next.has_value();
    }
    if (!matched) {
      pos = line_end + 1;
      continue;
    }
    const size_t begin = offset_of(r.open, r, places, text);
    const size_t end = offset_of(r.close, r, places, text);
    captures.emplace_back(text.substr(begin, end - begin));
    const size_t match_end = places.back().end;
    // An empty match would be found again at the same place.
    pos = match_end > first->begin  ? match_end
          : match_end < text.size() ? match_end + char_length(text, match_end)
                                    : text.size() + 1;
  }
  return captures;
}

}  // namespace deckfetch::site
