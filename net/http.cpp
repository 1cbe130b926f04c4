/*
 * Decides how an HTTP answer's body is handled, and runs a GET over as many hops as redirects
 * take. plan_body reads a parsed head and settles on one outcome: a redirect, a refusal, or the
 * announced length. http_get runs exchange() for each hop, follows each Location through
 * next_hop(), and throws every failure with `doing` and the address in front.
 */
#include "net/http.h"

#include <cctype>
#include <memory>
#include <string>

#include "base/failure.h"
#include "base/interrupt.h"
#include "base/messages.h"
#include "net/content_length.h"
#include "net/exchange.h"
#include "net/progress.h"
#include "net/redirect.h"
#include "net/status.h"

namespace deckfetch::net {

bool is_http_address(std::string_view address) {
  const auto starts = [&](std::string_view prefix) {
    if (address.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(address[i])) != prefix[i]) return false;
    return true;
  };
  return starts("http://") || starts("https://");
}

body_plan plan_body(const answer_head& head, bool download) {
  body_plan plan;
  // A redirect is checked before everything else, but only when it has a Location. A redirect
  // status without one falls through to the refusal and length checks.
  if (is_followed_redirect(head.status) && !head.location.empty()) {
    plan.redirect = true;
    return plan;
  }
  if (download && is_refused_status(head.status)) {
    plan.refusal = refused_status(head.status);
    return plan;
  }
  if (!download && is_refused_page_status(head.status)) {
    plan.refusal = refused_page(head.status, head.retry_after);
    return plan;
  }
  announced_length announced = body_length(head.status, head.content_lengths, head.transfer_encoding);
  plan.length = announced.bytes;
  plan.refusal = std::move(announced.refusal);
  return plan;
}

long http_get(const std::string& address, const get_request& request, const transfer_limits& limits,
              const body_sink& sink, const std::string& doing) {
  const auto fail = [&](const std::string& why) {
    // TRANSLATORS: a failed transfer: "fetching" or "downloading", the
    // address, then why.
    return base::failure(base::message("%s %s: %s", doing, address, why));
  };
  base::throw_if_interrupted(doing + " " + address);
  progress shown = start_progress(request.progress_name, request.progress_where);
  // The line is erased however the transfer ends.
  const std::unique_ptr<progress, void (*)(progress*)> erase_line(&shown, [](progress* p) { end_progress(*p); });

  std::string current = address;
  for (long redirects = 0;; ++redirects) {
    if (base::interrupting_signal()) throw fail(base::interruption());
    const exchange_outcome x = exchange(current, request, limits, sink, shown);
    // The sink's own reason is checked first, so a body the sink stopped is reported with that
    // reason rather than with the transfer's failure.
    if (x.sink_stopped && sink.error && !sink.error->empty())
      throw sink.error_is_whole ? base::failure(*sink.error) : fail(*sink.error);
    if (!x.failure.empty()) throw fail(x.failure);
    if (x.location.empty()) {
      // Only a known length is checked. With 100 bytes announced and 60 received, it throws
      // remaining_to_read(40).
      if (x.length && x.received < *x.length) throw fail(remaining_to_read(*x.length - x.received));
      return x.status;
    }
    current = next_hop(current, x.location, redirects, limits.max_redirects, doing + " " + address);
  }
}

}  // namespace deckfetch::net
