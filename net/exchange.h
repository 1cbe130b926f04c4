// net/exchange.h: one request and its answer, as each HTTP client sends and
// reads it; http_get() (net/http.cpp) makes a GET of them, hop by hop.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/http.h"
#include "net/progress.h"

namespace deckfetch::net {

// What the head of an answer says that decides its body.
struct answer_head {
  long status = 0;
  std::string location;  // the first Location, of a redirect
  std::vector<std::string> content_lengths;  // in order
  std::optional<std::string> transfer_encoding;  // its values joined by ", "
  std::optional<std::string> content_encoding;  // its values joined by ", "
  std::optional<std::string> retry_after;  // the first, as given
};

// What becomes of the body of a final answer with `head` to a request that
// is a `download` or not: a redirect to follow, as far as a length, or
// `refusal` (a status it does not take, a page the site refused, a framing
// it does not read, a length that cannot be read).
struct body_plan {
  bool redirect = false;
  std::optional<std::int64_t> length;
  std::string refusal;
};
body_plan plan_body(const answer_head& head, bool download);

// What one exchange gave: the status of its last head; a `location` to go on
// to (its body unread) when it was a redirect; else the `received` bytes the
// sink took of a body of `length`. `failure` says why it failed (its words
// after the address), `sink_stopped` that the sink refused bytes.
struct exchange_outcome {
  long status = 0;
  std::string location;
  std::optional<std::int64_t> length;
  std::int64_t received = 0;
  bool sink_stopped = false;
  std::string failure;
};

// Sends `request` for `address` alone (no redirect followed) and reads its
// answer: the head by plan_body(), the body into `sink`, drawn on `shown`.
// Throws only a failure that is whole (a proxy that cannot be used).
exchange_outcome exchange(const std::string& address, const get_request& request, const transfer_limits& limits,
                          const body_sink& sink, progress& shown);

}  // namespace deckfetch::net
