#include "net/proxy-winhttp.h"

#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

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
      {"Windows 8.1 applies the user's settings itself", none, true, fixed, from_script,
       {WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, L"", L""}, false, false},
      {"a script found on the network", none, false, detect, from_script, from_script, true, true},
      {"a script at an address", none, false, at_address, from_script, from_script, true, true},
      {"a script that says DIRECT", none, false, detect_then_fixed, none, none, true, true},
      {"no script found: the fixed proxy", none, false, detect_then_fixed, std::nullopt,
       {WINHTTP_ACCESS_TYPE_NAMED_PROXY, L"corp:80", L"<local>"}, true, true},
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
  EXPECT_EQ(L"localhost;.corp", r.bypass);
  // https takes https_proxy alone, as for curl
  EXPECT_EQ(static_cast<DWORD>(WINHTTP_ACCESS_TYPE_NO_PROXY), environment_route(L"https").access);
  set("https_proxy", "secure:8443");
  r = environment_route(L"https");
  EXPECT_EQ(L"secure:8443", r.proxy);
}

}  // namespace
}  // namespace deckfetch::net
