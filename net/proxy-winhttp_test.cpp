#include "net/proxy-winhttp.h"

#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "base/failure.h"
#include "base/utf16-win32.h"

namespace deckfetch::net {
namespace {

const proxy_route none{};
const proxy_route from_environment{WINHTTP_ACCESS_TYPE_NAMED_PROXY, L"127.0.0.1:3128", L"localhost"};
const proxy_route from_script{WINHTTP_ACCESS_TYPE_NAMED_PROXY, L"script-proxy:8080", L""};

// Wine's WinHTTP shows the user's fixed proxy and a script at an address;
// these rows cover what it cannot: Windows 8.1's automatic proxy, and a
// script found on the network.
TEST(ChooseRoute, TakesWhatBrowsersTakeInTheirOrder) {
  struct row {
    const char* what;
    proxy_route environment;
    bool automatic;
    user_proxy_settings user;
    std::optional<proxy_route> script;  // what the script answers
    proxy_route expected;
    bool reads_user, asks_script;
  };
  const user_proxy_settings detect{true, L"", L"", L""};
  const user_proxy_settings at_address{false, L"http://wpad.corp/proxy.pac", L"", L""};
  const user_proxy_settings fixed{false, L"", L"http=corp:80;https=corp:443", L"<local>;*.corp"};
  const user_proxy_settings detect_then_fixed{true, L"", L"corp:80", L"<local>"};
  const proxy_route fixed_route{WINHTTP_ACCESS_TYPE_NAMED_PROXY, L"http=corp:80;https=corp:443", L"<local>;*.corp"};
  const row rows[] = {
      {"http_proxy first", from_environment, true, fixed, from_script, from_environment, false, false},
      {"http_proxy on Windows 7", from_environment, false, fixed, from_script, from_environment, false, false},
      {"Windows 8.1 applies the user's settings itself",
       none,
       true,
       fixed,
       from_script,
       {WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, L"", L""},
       false,
       false},
      {"a script found on the network", none, false, detect, from_script, from_script, true, true},
      {"a script at an address", none, false, at_address, from_script, from_script, true, true},
      {"a script that says DIRECT", none, false, detect_then_fixed, none, none, true, true},
      {"no script found: the fixed proxy",
       none,
       false,
       detect_then_fixed,
       std::nullopt,
       {WINHTTP_ACCESS_TYPE_NAMED_PROXY, L"corp:80", L"<local>"},
       true,
       true},
      {"the fixed proxy and its bypass list", none, false, fixed, from_script, fixed_route, true, false},
      {"nothing set: direct", none, false, {}, from_script, none, true, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    bool read = false, asked = false;
    const proxy_route route = choose_route(
        r.environment, r.automatic,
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
          memory, base::widen(s.origin), none, false,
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

TEST(ProxyFromVariable, TakesCredentialsApartAndRefusesSocks) {
  struct row {
    const char* value;
    const wchar_t *proxy, *user, *password;
  };
  const row rows[] = {
      {"http://127.0.0.1:3128/", L"127.0.0.1:3128", L"", L""},
      {"proxy.corp:8080", L"proxy.corp:8080", L"", L""},
      {"HTTP://proxy.corp:8080/any/path", L"proxy.corp:8080", L"", L""},
      {"http://ann:s3cret@proxy.corp:8080", L"proxy.corp:8080", L"ann", L"s3cret"},
      {"http://ann%40corp:p%3Aw%25d%E4%B8%AD@proxy.corp:8080/", L"proxy.corp:8080", L"ann@corp", L"p:w%d\u4e2d"},
      {"http://a:b@c@proxy.corp", L"proxy.corp", L"a", L"b@c"},
      {"http://ann@proxy.corp:8080", L"proxy.corp:8080", L"ann", L""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.value);
    const proxy_route route = proxy_from_variable("http_proxy", r.value);
    EXPECT_EQ(static_cast<DWORD>(WINHTTP_ACCESS_TYPE_NAMED_PROXY), route.access);
    EXPECT_EQ(r.proxy, route.proxy);
    EXPECT_EQ(r.user, route.user);
    EXPECT_EQ(r.password, route.password);
  }
  EXPECT_EQ(static_cast<DWORD>(WINHTTP_ACCESS_TYPE_NO_PROXY), proxy_from_variable("http_proxy", "").access);

  for (const char* scheme : {"socks4", "socks4a", "socks5", "SOCKS5h"}) {
    const std::string value = std::string(scheme) + "://ann:s3cret@127.0.0.1:1080";
    SCOPED_TRACE(value);
    try {
      proxy_from_variable("https_proxy", value);
      ADD_FAILURE() << "taken";
    } catch (const base::failure& e) {
      EXPECT_NE(std::string::npos, std::string(e.what()).find("https_proxy names a SOCKS proxy")) << e.what();
      EXPECT_NE(std::string::npos, std::string(e.what()).find("WinHTTP speaks to HTTP proxies only")) << e.what();
      EXPECT_EQ(std::string::npos, std::string(e.what()).find("s3cret")) << e.what();
      EXPECT_EQ(std::string::npos, std::string(e.what()).find("ann")) << e.what();
    }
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

TEST_F(Environment, TakesTheVariablesAsCurlDoes) {
  set("http_proxy", "http://127.0.0.1:3128/");
  set("https_proxy", "");
  set("no_proxy", "localhost,.corp");
  proxy_route r = environment_route(L"http");
  EXPECT_EQ(static_cast<DWORD>(WINHTTP_ACCESS_TYPE_NAMED_PROXY), r.access);
  EXPECT_EQ(L"127.0.0.1:3128", r.proxy);
  EXPECT_EQ(L"", r.bypass);
  // https takes https_proxy alone, as for curl
  EXPECT_EQ(static_cast<DWORD>(WINHTTP_ACCESS_TYPE_NO_PROXY), environment_route(L"https").access);
  set("https_proxy", "secure:8443");
  r = environment_route(L"https");
  EXPECT_EQ(L"secure:8443", r.proxy);
  set("http_proxy", "http://ann:s3cret@127.0.0.1:3128/");
  r = environment_route(L"http");
  EXPECT_EQ(L"127.0.0.1:3128", r.proxy);
  EXPECT_EQ(L"ann", r.user);
  EXPECT_EQ(L"s3cret", r.password);
}

TEST(NoProxy, NamesHostsAsCurlDoes) {
  struct row {
    const char* host;
    const char* no_proxy;
    bool bypassed;
  };
  const row rows[] = {
      {"localhost", "localhost", true},
      {"LocalHost", "localhost", true},
      {"myhost.test", "MYHOST.TEST", true},
      {"files.corp", "other, .CORP", true},
      {"files.corp", ".corp", true},
      {"files.corp", "corp", true},
      {"corp", ".corp", true},
      {"files.corp.", "corp", true},
      {"filescorp", "corp", false},
      {"corp.example", "corp", false},
      {"a.b.corp", " example.com , corp ", true},
      {"anything", "*", true},
      {"anything", "*.corp", false},
      {"127.0.0.1", "127.0.0.1", true},
      {"127.0.0.10", "127.0.0.1", false},
      {"[::1]", "::1", true},
      {"example.com", "", false},
      {"example.com", ",,", false},
      // "*" alone is every host; among other entries it names none
      {"anything", "localhost,*", false},
      {"anything", " * ", false},
      // entries part at blanks as at commas
      {"127.0.0.1", "localhost 127.0.0.1", true},
      // an address matches as an address or a network, never by its tail
      {"127.0.0.1", "127.0.0.0/8", true},
      {"127.0.0.1", "127.0.0.0/24", true},
      {"127.0.0.1", "127.0.1.0/24", false},
      {"127.0.0.1", "126.0.0.0/8", false},
      {"127.0.0.1", "0.0.1", false},
      // an entry with a port names no host
      {"127.0.0.1", "127.0.0.1:8080", false},
  };
  for (const row& r : rows) EXPECT_EQ(r.bypassed, bypasses_proxy(r.host, r.no_proxy)) << r.host << " / " << r.no_proxy;
}

}  // namespace
}  // namespace deckfetch::net
