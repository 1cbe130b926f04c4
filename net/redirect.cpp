#include "net/redirect.h"

#include <algorithm>
#include <cctype>

#include "base/failure.h"
#include "base/messages.h"
#include "net/http.h"

namespace deckfetch::net {

namespace {

// An address in its five parts (RFC 3986, 3); a part that is absent is
// empty and flagged as such where the difference counts.
struct parts {
  std::string scheme;  // without ":"
  bool has_authority = false;
  std::string authority, path;
  bool has_query = false;
  std::string query;  // without "?"
};

parts split(std::string_view text) {
  parts p;
  if (const size_t hash = text.find('#'); hash != std::string_view::npos) text = text.substr(0, hash);
  const size_t colon = text.find(':');
  const size_t first_delimiter = text.find_first_of("/?");
  if (colon != std::string_view::npos && colon > 0 && colon < first_delimiter &&
      std::isalpha(static_cast<unsigned char>(text[0]))) {
    bool scheme = true;
    for (size_t i = 0; i < colon; ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      scheme = scheme && (std::isalnum(c) || c == '+' || c == '-' || c == '.');
    }
    if (scheme) {
      p.scheme = std::string(text.substr(0, colon));
      text = text.substr(colon + 1);
    }
  }
  if (text.substr(0, 2) == "//") {
    p.has_authority = true;
    const size_t end = text.find_first_of("/?", 2);
    p.authority = std::string(text.substr(2, end == std::string_view::npos ? std::string_view::npos : end - 2));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end);
  }
  const size_t question = text.find('?');
  p.path = std::string(text.substr(0, question));
  if (question != std::string_view::npos) {
    p.has_query = true;
    p.query = std::string(text.substr(question + 1));
  }
  return p;
}

// RFC 3986, 5.2.4, with the input buffer consumed from `i` on; where the
// algorithm puts a "/" back in front of what is left, it overwrites the
// byte before. Linear in the path, whatever a Location holds.
std::string remove_dot_segments(std::string input) {
  std::string output;
  const auto rest_is = [&](size_t i, std::string_view s) { return std::string_view(input).substr(i) == s; };
  const auto rest_starts = [&](size_t i, std::string_view s) { return input.compare(i, s.size(), s) == 0; };
  for (size_t i = 0; i < input.size();) {
    if (rest_starts(i, "../")) {
      i += 3;
    } else if (rest_starts(i, "./") || rest_starts(i, "/./")) {
      i += 2;
    } else if (rest_is(i, "/.")) {
      input[++i] = '/';
    } else if (rest_starts(i, "/../") || rest_is(i, "/..")) {
      if (rest_is(i, "/.."))
        input[i += 2] = '/';
      else
        i += 3;
      const size_t last = output.rfind('/');
      output.erase(last == std::string::npos ? 0 : last);
    } else if (rest_is(i, ".") || rest_is(i, "..")) {
      break;
    } else {
      const size_t next = std::min(input.find('/', input[i] == '/' ? i + 1 : i), input.size());
      output.append(input, i, next - i);
      i = next;
    }
  }
  return output;
}

}  // namespace

bool is_followed_redirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string resolve_location(std::string_view base_address, std::string_view reference) {
  const parts base = split(base_address), ref = split(reference);
  parts target;
  if (!ref.scheme.empty()) {
    target = ref;
    target.path = remove_dot_segments(ref.path);
  } else {
    target.scheme = base.scheme;
    if (ref.has_authority) {
      target.has_authority = true;
      target.authority = ref.authority;
      target.path = remove_dot_segments(ref.path);
      target.has_query = ref.has_query;
      target.query = ref.query;
    } else {
      target.has_authority = base.has_authority;
      target.authority = base.authority;
      if (ref.path.empty()) {
        target.path = base.path;
        target.has_query = ref.has_query || base.has_query;
        target.query = ref.has_query ? ref.query : base.query;
      } else {
        if (ref.path[0] == '/') {
          target.path = remove_dot_segments(ref.path);
        } else if (base.has_authority && base.path.empty()) {
          target.path = remove_dot_segments("/" + ref.path);
        } else {
          const size_t last = base.path.rfind('/');
          target.path = remove_dot_segments(
              (last == std::string::npos ? std::string() : base.path.substr(0, last + 1)) + ref.path);
        }
        target.has_query = ref.has_query;
        target.query = ref.query;
      }
    }
  }
  std::string out = target.scheme.empty() ? "" : target.scheme + ":";
  if (target.has_authority) out += "//" + target.authority;
  out += target.path;
  if (target.has_query) out += "?" + target.query;
  return out;
}

std::string next_hop(const std::string& current, const std::string& location, long followed, long max_redirects,
                     const std::string& failing) {
  if (followed >= max_redirects)
    throw base::failure(base::message(
        "%s: %s", failing,
        base::message("too many redirects: Maximum (%s) redirects followed", std::to_string(max_redirects))));
  std::string next = resolve_location(current, location);
  if (!is_http_address(next))
    throw base::failure(base::message("%s: %s", failing, base::message("redirect to another scheme: %s", location)));
  return next;
}

}  // namespace deckfetch::net
