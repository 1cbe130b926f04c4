/*
 * Checks curl_reason() twice over the same rows. Outside InChinese each text must come back
 * unchanged. Under the Chinese catalogue each text the table matches must become its translation,
 * while the others stay as libcurl wrote them. The connection rows add the system error, which
 * replaces libcurl's words unless it is zero or a time-out.
 */
#include "net/curl_reason.h"

#include <libintl.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#ifndef DECKFETCH_BUILD_LOCALE_DIR
#error "DECKFETCH_BUILD_LOCALE_DIR is the build's locale/ folder; the tests' build sets it"
#endif

namespace deckfetch::net {
namespace {

struct row {
  CURLcode code;
  const char* libcurl_text;
  const char* chinese;  // nullptr: libcurl's text stands
};

// The last four rows match no entry: older wording, a text under a code whose rows it does not
// fit, a code the table lacks, and an empty host, which parts_of() refuses as an empty part.
const row rows[] = {
    {CURLE_COULDNT_RESOLVE_HOST, "Could not resolve host: template-site.invalid",
     "无法解析主机名 template-site.invalid"},
    {CURLE_COULDNT_RESOLVE_PROXY, "Could not resolve proxy: proxy.example", "无法解析代理服务器名 proxy.example"},
    {CURLE_COULDNT_CONNECT, "Failed to connect to 127.0.0.1 port 9 after 0 ms: Couldn't connect to server",
     "无法连接到 127.0.0.1 的 9 端口（0 毫秒后放弃）"},
    {CURLE_OPERATION_TIMEDOUT, "timed out: Operation too slow. Less than 1 bytes/sec transferred the last 60 seconds",
     "传输超时：最近 60 秒内每秒传输不足 1 字节"},
    {CURLE_OPERATION_TIMEDOUT, "Connection timed out after 30001 milliseconds", "连接超时（已等待 30001 毫秒）"},
    {CURLE_OPERATION_TIMEDOUT, "timed out: SSL connection timeout", "建立安全连接（TLS）超时"},
    {CURLE_OPERATION_TIMEDOUT, "timed out: Proxy CONNECT aborted due to timeout", "代理服务器响应超时，未能建立连接"},
    {CURLE_SSL_CONNECT_ERROR, "OpenSSL/3.0.15: error:0A000102:SSL routines::unsupported protocol",
     "无法建立安全连接（TLS）：OpenSSL/3.0.15: error:0A000102:SSL routines::unsupported protocol"},
    {CURLE_PEER_FAILED_VERIFICATION, "SSL certificate problem: certificate has expired", "网站的证书已过期"},
    {CURLE_PEER_FAILED_VERIFICATION,
     "SSL: no alternative certificate subject name matches target host name 'wrong.test'",
     "网站的证书与主机名“wrong.test”不符"},
    {CURLE_PEER_FAILED_VERIFICATION, "SSL certificate problem: unsuitable certificate purpose",
     "网站的证书有问题：unsuitable certificate purpose"},
    {CURLE_PARTIAL_FILE, "transfer closed with 1000 bytes remaining to read", "传输中断，还有 1000 字节未收到"},
    {CURLE_RECV_ERROR, "Recv failure: Connection reset by peer", "接收数据失败：Connection reset by peer"},
    {CURLE_RECV_ERROR, "Failure when receiving data from the peer", "从服务器接收数据失败"},
    // the words of another libcurl version, another code, a code the table
    // does not have
    {CURLE_COULDNT_RESOLVE_HOST, "Couldn't resolve host 'template-site.invalid'", nullptr},
    {CURLE_COULDNT_CONNECT, "Could not resolve host: template-site.invalid", nullptr},
    {CURLE_UNSUPPORTED_PROTOCOL, "Protocol \"ftp\" not supported or disabled in libcurl", nullptr},
    {CURLE_COULDNT_RESOLVE_HOST, "Could not resolve host: ", nullptr},
};

TEST(CurlReason, KeepsLibcurlsWordsInEnglish) {
  for (const row& r : rows) EXPECT_EQ(r.libcurl_text, curl_reason(r.code, r.libcurl_text));
}

// A connection that failed at once, by the system's error.
struct connect_row {
  int os_error;
  const char* english;
  const char* chinese;
};

const char* const connect_failure = "Failed to connect to 127.0.0.1 port 9 after 0 ms: Couldn't connect to server";

// Only a refused connect takes the system's words here. No error (0) and a wait that ran out
// (ETIMEDOUT) keep libcurl's words, which are translated by their table row.
const connect_row connect_rows[] = {
    {ECONNREFUSED, "could not connect to 127.0.0.1 port 9: connection refused",
     "无法连接到 127.0.0.1 的 9 端口：连接被拒绝"},
    {0, connect_failure, "无法连接到 127.0.0.1 的 9 端口（0 毫秒后放弃）"},
    {ETIMEDOUT, connect_failure, "无法连接到 127.0.0.1 的 9 端口（0 毫秒后放弃）"},
};

TEST(CurlReason, SaysWhyAConnectionFailed) {
  for (const connect_row& r : connect_rows)
    EXPECT_EQ(r.english, curl_reason(CURLE_COULDNT_CONNECT, connect_failure, r.os_error));
  // Any other error reads as strerror()'s words, so this expectation is built at run time.
  EXPECT_EQ("could not connect to 127.0.0.1 port 9: " + std::string(std::strerror(EHOSTUNREACH)),
            curl_reason(CURLE_COULDNT_CONNECT, connect_failure, EHOSTUNREACH));
  // Words that are not libcurl's for a failed connection stand.
  EXPECT_EQ("Could not resolve host: a.invalid",
            curl_reason(CURLE_COULDNT_CONNECT, "Could not resolve host: a.invalid", ECONNREFUSED));
}

// The build's catalogue, chosen through LANGUAGE as the program chooses it
// from the environment, for the run of one test.
class InChinese : public testing::Test {
 protected:
  // Skips where C.UTF-8 is missing. Otherwise LANGUAGE picks zh_CN, and the domain is bound to the
  // build's locale folder with UTF-8 output, so the expected strings compare byte for byte.
  void SetUp() override {
    if (!std::setlocale(LC_MESSAGES, "C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale here";
    setenv("LANGUAGE", "zh_CN", 1);
    bindtextdomain("deckfetch", DECKFETCH_BUILD_LOCALE_DIR);
    bind_textdomain_codeset("deckfetch", "UTF-8");
  }
  // Clears LANGUAGE and returns to the C locale so that later tests read English.
  void TearDown() override {
    unsetenv("LANGUAGE");
    std::setlocale(LC_MESSAGES, "C");
  }
};

TEST_F(InChinese, CurlReasonTranslatesTheFailuresUsersMeet) {
  for (const row& r : rows) {
    SCOPED_TRACE(r.libcurl_text);
    EXPECT_EQ(r.chinese ? r.chinese : r.libcurl_text, curl_reason(r.code, r.libcurl_text));
  }
}

TEST_F(InChinese, CurlReasonSaysWhyAConnectionFailed) {
  for (const connect_row& r : connect_rows)
    EXPECT_EQ(r.chinese, curl_reason(CURLE_COULDNT_CONNECT, connect_failure, r.os_error));
}

}  // namespace
}  // namespace deckfetch::net
