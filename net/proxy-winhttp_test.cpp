#include "net/proxy-winhttp.h"

#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "base/utf16-win32.h"

namespace deckfetch::net {
namespace {

const proxy_route none{};
const proxy_route from_system{WINHTTP_ACCESS_TYPE_NAMED_PROXY, L"system-proxy:8080", L""};
const proxy_route from_script{WINHTTP_ACCESS_TYPE_NAMED_PROXY, L"script-proxy:8080", L""};

// Wine's WinHTTP shows the user's fixed proxy and a script at an address;
// these rows cover what it cannot: Windows 8.1's automatic proxy, and a
// script found on the network.
TEST(ChooseRoute, TakesWhatBrowsersTakeInTheirOrder) {
  struct row {
    const char* what;
    bool automatic;
    user_proxy_settings user;
    std::optional<proxy_route> script;  // what the script answers
    proxy_route expected;
    bool asks_system, reads_user, asks_script;
  };
  const user_proxy_settings detect{true, L"", L"", L""};
  const user_proxy_settings at_address{false, L"http://wpad.corp/proxy.pac", L"", L""};
  const user_proxy_settings fixed{false, L"", L"http=corp:80;https=corp:443", L"<local>;*.corp"};
  const user_proxy_settings detect_then_fixed{true, L"", L"corp:80", L"<local>"};
  const proxy_route fixed_route{WINHTTP_ACCESS_TYPE_NAMED_PROXY, L"http=corp:80;https=corp:443", L"<local>;*.corp"};
  const row rows[] = {
      {"Windows 8.1 applies the user's settings itself", true, fixed, from_script, from_system, true, false, false},
      {"a script found on the network", false, detect, from_script, from_script, false, true, true},
      {"a script at an address", false, at_address, from_script, from_script, false, true, true},
      {"a script that says DIRECT", false, detect_then_fixed, none, none, false, true, true},
      {"no script found: the fixed proxy",
       false,
       detect_then_fixed,
       std::nullopt,
       {WINHTTP_ACCESS_TYPE_NAMED_PROXY, L"corp:80", L"<local>"},
       false,
       true,
       true},
      {"the fixed proxy and its bypass list", false, fixed, from_script, fixed_route, false, true, false},
      {"nothing set: direct", false, {}, from_script, none, false, true, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    bool system = false, read = false, asked = false;
    const proxy_route route = choose_route(
        r.automatic,
        [&] {
          system = true;
          return from_system;
        },
        [&] {
          read = true;
          return r.user;
        },
        [&](const user_proxy_settings& settings) {
          asked = true;
          EXPECT_EQ(r.user.script, settings.script);
          return r.script;
        });
    EXPECT_EQ(r.expected.access, route.access);
    EXPECT_EQ(r.expected.proxy, route.proxy);
    EXPECT_EQ(r.expected.bypass, route.bypass);
    EXPECT_EQ(r.asks_system, system);
    EXPECT_EQ(r.reads_user, read);
    EXPECT_EQ(r.asks_script, asked);
  }
}

TEST(ScriptOptions, DetectOnTheNetworkOrFetchTheAddress) {
  const user_proxy_settings detect{true, L"", L"p:1", L""};
  WINHTTP_AUTOPROXY_OPTIONS o = script_options(detect);
  EXPECT_EQ(static_cast<DWORD>(WINHTTP_AUTOPROXY_AUTO_DETECT), o.dwFlags);
  EXPECT_EQ(static_cast<DWORD>(WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A), o.dwAutoDetectFlags);
  EXPECT_EQ(nullptr, o.lpszAutoConfigUrl);
  EXPECT_FALSE(o.fAutoLogonIfChallenged);

  const user_proxy_settings both{true, L"http://wpad/proxy.pac", L"", L""};
  o = script_options(both);
  EXPECT_EQ(static_cast<DWORD>(WINHTTP_AUTOPROXY_AUTO_DETECT | WINHTTP_AUTOPROXY_CONFIG_URL), o.dwFlags);
  EXPECT_STREQ(L"http://wpad/proxy.pac", o.lpszAutoConfigUrl);

  const user_proxy_settings address{false, L"http://wpad/proxy.pac", L"", L""};
  o = script_options(address);
  EXPECT_EQ(static_cast<DWORD>(WINHTTP_AUTOPROXY_CONFIG_URL), o.dwFlags);
  EXPECT_EQ(0u, o.dwAutoDetectFlags);
}

TEST(LogonOptions, OnlyTheUsersOwnScriptAddressGetsTheLogon) {
  // Detection finds whatever server answers on the local network: asked
  // again for a logon, it is left out.
  const user_proxy_settings detect{true, L"", L"", L""};
  EXPECT_FALSE(logon_options(detect));
  const user_proxy_settings both{true, L"http://wpad.corp/proxy.pac", L"", L""};
  for (const user_proxy_settings& settings : {both, user_proxy_settings{false, both.script, L"", L""}}) {
    const std::optional<WINHTTP_AUTOPROXY_OPTIONS> o = logon_options(settings);
    ASSERT_TRUE(o);
    EXPECT_EQ(static_cast<DWORD>(WINHTTP_AUTOPROXY_CONFIG_URL), o->dwFlags);
    EXPECT_EQ(0u, o->dwAutoDetectFlags);
    EXPECT_STREQ(L"http://wpad.corp/proxy.pac", o->lpszAutoConfigUrl);
    EXPECT_TRUE(o->fAutoLogonIfChallenged);
  }
}

TEST(RememberedRoute, ChoosesOnceForEachOriginAndLooksForAMissingScriptOnce) {
  user_proxy_settings detect_then_fixed{true, L"", L"corp:80", L"<local>"};
  struct step {
    const char* origin;
    std::optional<proxy_route> script;  // what the script answers, if asked
    const wchar_t* expected;  // the route's proxy
    int reads, asks;  // of the user's settings and the script, so far
  };
  const step found[] = {
      {"http://site:80", from_script, L"script-proxy:8080", 1, 1},
      {"http://site:80", std::nullopt, L"script-proxy:8080", 1, 1},
      {"https://site:443", from_script, L"script-proxy:8080", 2, 2},
  };
  const step missing[] = {
      {"http://site:80", std::nullopt, L"corp:80", 1, 1},
      {"http://cdn:80", from_script, L"corp:80", 2, 1},
      {"http://site:80", from_script, L"corp:80", 2, 1},
  };
  for (const auto& [what, steps] : {std::pair{"a script found", found}, std::pair{"no script found", missing}}) {
    route_memory memory;
    int reads = 0, asks = 0;
    for (size_t i = 0; i < 3; ++i) {
      const step& s = steps[i];
      SCOPED_TRACE(std::string(what) + ", " + s.origin);
      const proxy_route route = remembered_route(
          memory, base::widen(s.origin), false, [] { return from_system; },
          [&] {
            ++reads;
            return detect_then_fixed;
          },
          [&](const user_proxy_settings&) {
            ++asks;
            return s.script;
          });
      EXPECT_EQ(s.expected, route.proxy);
      EXPECT_EQ(s.reads, reads);
      EXPECT_EQ(s.asks, asks);
    }
  }
}

TEST(ProxyForRequest, TakesTheSchemesProxyUnlessTheHostBypassesIt) {
  struct row {
    proxy_route route;
    const wchar_t *scheme, *host;
    const char* proxy;  // what libcurl is told: "" for direct
  };
  const proxy_route per_scheme{WINHTTP_ACCESS_TYPE_NAMED_PROXY, L"http=corp:80;https=secure:443", L"<local>;*.corp"};
  const proxy_route one{WINHTTP_ACCESS_TYPE_NAMED_PROXY, L"corp:3128", L"10.*; intranet.example"};
  const proxy_route listed{WINHTTP_ACCESS_TYPE_NAMED_PROXY, L"first:1 second:2", L""};
  const proxy_route with_scheme{WINHTTP_ACCESS_TYPE_NAMED_PROXY, L"https=http://tls-proxy:8443;ftp=f:21", L""};
  const row rows[] = {
      {per_scheme, L"http", L"site.example", "http://corp:80"},
      {per_scheme, L"https", L"site.example", "http://secure:443"},
      {per_scheme, L"http", L"files.corp", ""},
      {per_scheme, L"http", L"FILES.CORP", ""},
      {per_scheme, L"http", L"intranet", ""},  // <local>: no dot
      {per_scheme, L"http", L"www.xcorp", "http://corp:80"},  // "*.corp" needs the dot
      {one, L"https", L"site.example", "http://corp:3128"},
      {one, L"http", L"10.1.2.3", ""},
      {one, L"http", L"110.1.2.3", "http://corp:3128"},
      {one, L"http", L"intranet.example", ""},
      {one, L"http", L"www.intranet.example", "http://corp:3128"},
      {listed, L"http", L"site.example", "http://first:1"},
      {with_scheme, L"https", L"site.example", "http://tls-proxy:8443"},
      {with_scheme, L"http", L"site.example", ""},  // no entry for http
      {none, L"http", L"site.example", ""},
      {{WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, L"", L""}, L"http", L"site.example", ""},
  };
  for (const row& r : rows) {
    const curl_proxy proxy = proxy_for_request(r.route, r.scheme, r.host);
    EXPECT_EQ(r.proxy, proxy.proxy) << base::narrow(r.route.proxy) << " / " << base::narrow(r.host);
    EXPECT_EQ("", proxy.no_proxy);
  }
}

// Sets the C runtime's environment for one test, and puts it back after.
class Environment : public testing::Test {
 protected:
  void set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? old : ""});
    _putenv_s(name, value);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) _putenv_s(name.c_str(), value.c_str());
  }

 private:
  std::vector<std::pair<std::string, std::string>> saved_;
};

// The variables go to libcurl as they stand, which reads them as curl does
// (credentials, SOCKS, no_proxy); they come before the user's settings.
TEST_F(Environment, TakesTheVariablesAsCurlDoes) {
  set("http_proxy", "http://ann:s3cret@127.0.0.1:3128/");
  set("https_proxy", "socks5h://127.0.0.1:1080");
  set("no_proxy", "localhost,.corp");
  const transfer_limits limits;
  curl_proxy p = route_for(L"http://site.example/", L"http", L"site.example", L"http://site.example:80", limits);
  EXPECT_EQ("http://ann:s3cret@127.0.0.1:3128/", p.proxy);
  EXPECT_EQ("localhost,.corp", p.no_proxy);
  p = route_for(L"https://site.example/", L"https", L"site.example", L"https://site.example:443", limits);
  EXPECT_EQ("socks5h://127.0.0.1:1080", p.proxy);
  set("no_proxy", "");
  p = route_for(L"https://site.example/", L"https", L"site.example", L"https://site.example:443", limits);
  EXPECT_EQ("", p.no_proxy);
}

}  // namespace
}  // namespace deckfetch::net
