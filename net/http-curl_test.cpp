#include "net/http.h"

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/failure.h"
#include "tests/environment.h"
#include "tests/loopback.h"

namespace deckfetch::net {
namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;

size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

// A loopback port that takes connections into its backlog and never
// answers them. Returns the socket and its port, or -1.
std::pair<tests::socket_id, int> silent_port() { return tests::loopback_listener(); }

size_t count_bytes(char*, size_t size, size_t count, void* context) {
  *static_cast<size_t*>(context) += size * count;
  return size * count;
}

// Runs `work` on a thread of its own and waits at most `limit` for it: a
// transfer that never ends fails the test instead of hanging it. The thread
// is left behind then, so `work` must own all it uses.
template <class Work>
bool ends_within(std::chrono::seconds limit, Work work) {
  auto state = std::make_shared<std::promise<void>>();
  std::future<void> ended = state->get_future();
  std::thread worker([state, work] {
    try {
      work();
    } catch (...) {
      state->set_exception(std::current_exception());
      return;
    }
    state->set_value();
  });
  if (ended.wait_for(limit) != std::future_status::ready) {
    worker.detach();
    return false;
  }
  // Joined, so that the thread has ended, and with it freed what the TLS
  // library keeps for each thread, before the leak check at exit looks.
  worker.join();
  ended.get();
  return true;
}

net::transfer_limits stalling_after(long seconds) {
  net::transfer_limits limits;
  limits.stall_seconds = seconds;
  return limits;
}

TEST(HttpGet, AServerThatNeverAnswersTimesOut) {
  const auto [socket, port] = silent_port();
  if (socket < 0) GTEST_SKIP() << "cannot listen on a loopback port here";
  const std::string address = "http://127.0.0.1:" + std::to_string(port) + "/page.html";
  const bool ended = ends_within(std::chrono::seconds(15), [address] {
    EXPECT_THAT(
        [&] {
          http_get(address, {}, stalling_after(1), {discard, nullptr, nullptr}, "fetching");
        },
        ThrowsMessage<base::failure>(HasSubstr("fetching " + address + ": timed out")));
  });
  EXPECT_TRUE(ended) << "a stalled transfer went on past 15 seconds";
  if (ended) tests::close_socket(socket);
}

// The words of these time-outs are what net/curl_reason-curl.cpp looks for.
TEST(HttpGet, AHandshakeThatNeverEndsTimesOutWithLibcurlsWords) {
  struct row {
    bool through_proxy;
    const char* why;
    const char* schannel_why;  // where Schannel's words differ from OpenSSL's
  };
  const row rows[] = {
      // TLS never answered
      {false, ": timed out: SSL connection timeout", ": timed out: SSL/TLS connection timeout"},
      // the proxy's tunnel never made
      {true, ": timed out: Proxy CONNECT aborted due to timeout", nullptr},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    const auto [socket, port] = silent_port();
    if (socket < 0) GTEST_SKIP() << "cannot listen on a loopback port here";
    const std::string silent = "127.0.0.1:" + std::to_string(port);
    const std::string host = r.through_proxy ? "template-site.invalid" : silent;
    const std::string address = "https://" + host + "/a.zip";
    const char* before = std::getenv("https_proxy");
    const std::string kept = before ? before : "";
    tests::set_variable("https_proxy", r.through_proxy ? ("http://" + silent).c_str() : nullptr);
    net::transfer_limits limits;
    limits.connect_seconds = 1;
    const std::string why = "downloading " + address + r.why;
    const std::string schannel_why = "downloading " + address + (r.schannel_why ? r.schannel_why : r.why);
    const bool ended = ends_within(std::chrono::seconds(15), [address, limits, why, schannel_why] {
      EXPECT_THAT(
          [&] {
            http_get(address, {}, limits, {discard, nullptr, nullptr}, "downloading");
          },
          ThrowsMessage<base::failure>(testing::AnyOf(testing::StrEq(why), testing::StrEq(schannel_why))));
    });
    tests::set_variable("https_proxy", before ? kept.c_str() : nullptr);
    EXPECT_TRUE(ended) << "a stalled handshake went on past 15 seconds";
    if (ended) tests::close_socket(socket);
  }
}

// A loopback server that answers one request with `bytes` bytes, one every
// `gap`. Returns its port, or -1.
int trickling_port(int bytes, std::chrono::milliseconds gap) {
  const auto [s, port] = silent_port();
  if (s < 0) return -1;
  std::thread([s = s, bytes, gap] {
    const tests::socket_id client = tests::accept_client(s);
    tests::read_request_head(client);
    tests::send_all(client,
                    "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(bytes) + "\r\nConnection: close\r\n\r\n");
    for (int i = 0; i < bytes; ++i) {
      std::this_thread::sleep_for(gap);
      tests::send_all(client, "x");
    }
    tests::close_socket(client);
    tests::close_socket(s);
  }).detach();
  return port;
}

TEST(HttpGet, ASlowTransferThatKeepsMovingGoesOn) {
  // Four bytes a second for five seconds, where three seconds below a byte
  // a second would be a stall (libcurl judges the speed once a second).
  const int port = trickling_port(20, std::chrono::milliseconds(250));
  if (port < 0) GTEST_SKIP() << "cannot listen on a loopback port here";
  const std::string address = "http://127.0.0.1:" + std::to_string(port) + "/slow.zip";
  auto received = std::make_shared<size_t>(0);
  EXPECT_TRUE(ends_within(std::chrono::seconds(60), [address, received] {
    http_get(address, {}, stalling_after(3), {count_bytes, received.get(), nullptr}, "downloading");
  }));
  EXPECT_EQ(20u, *received);
}

// The failure `work` ends with, within a minute; "" when it ends without
// one, "(went on)" when it does not end.
template <class Work>
std::string failure_of(Work work) {
  try {
    if (!ends_within(std::chrono::seconds(60), work)) return "(went on)";
  } catch (const base::failure& f) {
    return f.what();
  }
  return "";
}

// A sink that takes nothing, as a full disk does.
struct refusing_sink {
  std::string error = "storing slow.zip in /newnew/: No space left on device";
};

size_t refuse(char*, size_t, size_t, void*) { return 0; }

// A loopback server that answers one request with `body`, writing on
// whether or not the client still reads. Returns its port, or -1.
int answering_port(const std::string& body) {
  const auto [s, port] = silent_port();
  if (s < 0) return -1;
  std::thread([s = s, body] {
    const tests::socket_id client = tests::accept_client(s);
    tests::read_request_head(client);
    tests::send_all(client, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    tests::close_socket(client);
    tests::close_socket(s);
  }).detach();
  return port;
}

TEST(HttpGet, ASinksWholeFailureStandsAsItIs) {
  const int port = answering_port(std::string(100000, 'x'));
  if (port < 0) GTEST_SKIP() << "cannot listen on a loopback port here";
  const std::string address = "http://127.0.0.1:" + std::to_string(port) + "/slow.zip";
  auto sink = std::make_shared<refusing_sink>();
  EXPECT_EQ(sink->error, failure_of([address, sink] {
              http_get(address, {}, {}, {refuse, sink.get(), &sink->error, true}, "downloading");
            }));
  // A reason of the sink's stands after the transfer's address.
  const int second = answering_port(std::string(100000, 'x'));
  const std::string page = "http://127.0.0.1:" + std::to_string(second) + "/page.html";
  EXPECT_EQ("fetching " + page + ": " + sink->error, failure_of([page, sink] {
              http_get(page, {}, {}, {refuse, sink.get(), &sink->error}, "fetching");
            }));
}

TEST(HttpGet, ARefusedConnectionSaysSo) {
  // A port just closed: nothing listens there.
  const auto [s, port] = silent_port();
  if (s < 0) GTEST_SKIP() << "cannot listen on a loopback port here";
  tests::close_socket(s);
  const std::string address = "http://127.0.0.1:" + std::to_string(port) + "/";
  EXPECT_EQ(
      "fetching " + address + ": could not connect to 127.0.0.1 port " + std::to_string(port) + ": connection refused",
      failure_of([address] {
        http_get(address, {}, {}, {discard, nullptr, nullptr}, "fetching");
      }));
}

TEST(HttpGet, RefusesOtherSchemes) {
  for (const char* address : {"file:///etc/hostname", "ftp://127.0.0.1/a", "gopher://127.0.0.1/"}) {
    SCOPED_TRACE(address);
    EXPECT_THAT(
        [&] {
          http_get(address, {}, {}, {discard, nullptr, nullptr}, "downloading");
        },
        ThrowsMessage<base::failure>(HasSubstr(std::string("downloading ") + address + ": ")));
  }
}

}  // namespace
}  // namespace deckfetch::net
