// ctest: desktop
// The HTTPS GET for real: WinHTTP against a Python HTTPS server on loopback whose test CA is
// trusted in this Wine prefix only.
#include "win/http/http.h"

#include <gtest/gtest.h>

#include <cctype>
#include <nlohmann/json.hpp>

#include "https_server.h"
#include "update/version.h"

namespace tessivo::win {
namespace {

using namespace std::chrono_literals;
using test::HttpsServer;

enum class Stop { Asked };

struct Got {
  HttpResult<Stop> result;
  std::string body;
  std::vector<std::size_t> chunks;
};

class HttpGet : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = HttpsServer::start().release(); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override { ASSERT_NE(server_, nullptr); }

  static Got get(const std::string& path, std::uint64_t start = 0,
                 std::optional<std::uint64_t> end = std::nullopt, std::uint64_t max_bytes = 1 << 24,
                 int stop_after = -1) {
    HttpRequest request;
    request.url = path.starts_with("http") ? path : server_->url(path);
    request.start = start;
    request.end = end;
    request.max_bytes = max_bytes;
    return get(request, stop_after);
  }
  static Got get(const HttpRequest& request, int stop_after = -1) {
    Got got{{}, {}, {}};
    const HttpSink<Stop> sink =
        [&](std::span<const std::uint8_t> chunk) -> std::expected<void, Stop> {
      got.chunks.push_back(chunk.size());
      got.body.append(chunk.begin(), chunk.end());
      if (static_cast<int>(got.chunks.size()) == stop_after) return std::unexpected(Stop::Asked);
      return {};
    };
    got.result = http_get<Stop>(request, sink);
    return got;
  }
  // The paths the server was asked for so far.
  static nlohmann::json seen() {
    return nlohmann::json::parse(test::get_text(server_->url("/seen")).value_or("null"));
  }

  static HttpsServer* server_;
};

HttpsServer* HttpGet::server_ = nullptr;

std::string pattern(std::size_t first, std::size_t last) {
  std::string out;
  for (std::size_t i = first; i <= last; ++i) out.push_back(static_cast<char>(i % 251));
  return out;
}

const auto kServer = HttpError<Stop>::server();
const auto kNetwork = HttpError<Stop>::network();

TEST_F(HttpGet, FetchesWholeAndRangedBodies) {
  const struct {
    const char* what;
    std::string path;
    std::uint64_t start;
    std::optional<std::uint64_t> end;
    std::string expected;
  } cases[] = {
      {"whole", "/bytes?n=200000", 0, std::nullopt, pattern(0, 199999)},
      {"range answered 206", "/bytes?n=200000", 1000, 70999, pattern(1000, 70999)},
      {"range answered 200", "/bytes?n=200000&whole=1", 100000, 100099, pattern(100000, 100099)},
      {"open range answered 206", "/bytes?n=200000", 199990, std::nullopt, pattern(199990, 199999)},
      {"open range answered 200", "/bytes?n=70000&whole=1", 69000, std::nullopt,
       pattern(69000, 69999)},
      {"empty body", "/bytes?n=0", 0, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    const Got got = get(c.path, c.start, c.end);
    EXPECT_TRUE(got.result) << c.what;
    EXPECT_EQ(got.body, c.expected) << c.what;
    for (const std::size_t size : got.chunks) {
      EXPECT_TRUE(size > 0 && size <= 65536) << c.what;
    }
  }
}

TEST_F(HttpGet, SendsItsUserAgentAndARangeOnlyWhenOneIsWanted) {
  auto headers = [](std::uint64_t start, std::optional<std::uint64_t> end) {
    const Got got = get("/headers", start, end);
    EXPECT_TRUE(got.result);
    return nlohmann::json::parse(got.body);
  };
  const auto plain = headers(0, std::nullopt);
  EXPECT_EQ(plain["agent"], "Tessivo/" + version_text(current_version()));
  EXPECT_TRUE(plain["range"].is_null());
  EXPECT_EQ(headers(5, std::nullopt)["range"], "bytes=5-");
  EXPECT_EQ(headers(0, 99999)["range"], "bytes=0-99999");
}

TEST_F(HttpGet, RefusesErrorAnswersAndA206ToNoRange) {
  for (const char* path :
       {"/status/404", "/status/500", "/status/204", "/status/416", "/bytes?n=10&always206=1"}) {
    EXPECT_EQ(get(path).result, std::unexpected(kServer)) << path;
  }
}

TEST_F(HttpGet, RefusesAPlainHttpAddressWithoutTraffic) {
  const auto before = seen();
  const std::string plain = "http://localhost:" + std::to_string(server_->port()) + "/bytes?n=5";
  EXPECT_EQ(get(plain).result, std::unexpected(kServer));
  EXPECT_EQ(get("https:/localhost/bytes?n=5").result, std::unexpected(kServer));
  EXPECT_EQ(seen(), before);
}

TEST_F(HttpGet, LimitsTheBody) {
  EXPECT_TRUE(get("/bytes?n=100000", 0, std::nullopt, 100000).result);
  const Got over = get("/bytes?n=100001", 0, std::nullopt, 100000);
  EXPECT_EQ(over.result, std::unexpected(kServer));
  EXPECT_LE(over.body.size(), 100000u);  // the chunk that crosses the limit never arrives
  EXPECT_EQ(over.body, pattern(0, over.body.size() - 1));
}

TEST_F(HttpGet, ABodyCutShortIsANetworkFailure) {
  EXPECT_EQ(get("/short?n=100000&send=30000").result, std::unexpected(kNetwork));
  EXPECT_EQ(get("/short?n=100000&send=30000", 0, 99999).result, std::unexpected(kNetwork));
}

TEST_F(HttpGet, AStalledServerEndsInTheReceiveTimeOut) {
  const auto begin = std::chrono::steady_clock::now();
  const Got got = get("/stall?n=100000&send=1000&sleep=45");
  const auto took = std::chrono::steady_clock::now() - begin;
  EXPECT_EQ(got.result, std::unexpected(kNetwork));
  EXPECT_GE(took, 15s);
  EXPECT_LE(took, 40s);
}

TEST_F(HttpGet, APassedDeadlineStopsBeforeTheFirstRead) {
  HttpRequest request;
  request.url = server_->url("/bytes?n=1000");
  request.max_bytes = 1000;
  request.deadline = std::chrono::steady_clock::now() - 1s;
  const Got got = get(request);
  EXPECT_EQ(got.result, std::unexpected(kNetwork));
  EXPECT_TRUE(got.chunks.empty());
}

TEST_F(HttpGet, ASinkStopsTheTransferWithItsOwnFailure) {
  const Got got = get("/bytes?n=1000000", 0, std::nullopt, 1 << 24, /*stop_after=*/1);
  EXPECT_EQ(got.result, std::unexpected(HttpError<Stop>::stopped(Stop::Asked)));
  EXPECT_EQ(got.chunks.size(), 1u);
}

// "/a?b=c" as a query value.
std::string encoded(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      out.push_back(c);
    } else {
      static const char* digits = "0123456789ABCDEF";
      out += '%';
      out += digits[static_cast<unsigned char>(c) >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}

// The download hosts answer with redirects to their storage. http_get follows them itself:
// WinHTTP under Wine follows one from https to plain http, and none of status 308.
TEST_F(HttpGet, FollowsHttpsRedirectsKeepingTheRange) {
  const struct {
    int code;
    int hops;
    std::uint64_t start;
    std::optional<std::uint64_t> end;
    const char* range;
  } cases[] = {
      {302, 1, 1000, 70999, "bytes=1000-70999"},
      {301, 1, 199990, std::nullopt, "bytes=199990-"},
      {307, 2, 5, 9, "bytes=5-9"},
      {308, 1, 0, std::nullopt, nullptr},
      {303, 5, 100, std::nullopt, "bytes=100-"},
  };
  for (const auto& c : cases) {
    const std::string target = "/bytes?n=200000&code=" + std::to_string(c.code);
    const Got got = get("/redirect?code=" + std::to_string(c.code) +
                            "&hops=" + std::to_string(c.hops) + "&to=" + encoded(target),
                        c.start, c.end);
    EXPECT_TRUE(got.result) << c.code;
    EXPECT_TRUE(got.body == pattern(c.start, c.end.value_or(199999))) << c.code;
    const auto requests = server_->requests();
    ASSERT_FALSE(requests.empty());
    const auto& last = requests.back();
    EXPECT_EQ(last["path"], target) << c.code << ": the redirect was not followed";
    if (c.range) {
      EXPECT_EQ(last["range"], c.range) << c.code;
    } else {
      EXPECT_TRUE(last["range"].is_null()) << c.code;
    }
  }
}

TEST_F(HttpGet, RefusesARedirectToPlainHttpAndTooManyHops) {
  const std::string plain = "http://localhost:" + std::to_string(server_->port()) + "/bytes?n=5";
  const struct {
    const char* what;
    std::string path;
    std::size_t requests;
  } cases[] = {
      {"to plain http", "/redirect?to=" + encoded(plain), 1},
      {"to another scheme", "/redirect?to=" + encoded("ftp://localhost/x"), 1},
      {"six hops", "/redirect?hops=6&to=" + encoded("/bytes?n=5"), 6},
      {"no location", "/status/302", 1},
  };
  for (const auto& c : cases) {
    const auto before = server_->requests().size();
    const Got got = get(c.path, 2, std::nullopt);
    EXPECT_EQ(got.result, std::unexpected(kServer)) << c.what;
    EXPECT_TRUE(got.body.empty()) << c.what;
    EXPECT_EQ(server_->requests().size(), before + c.requests) << c.what;
  }
}

}  // namespace
}  // namespace tessivo::win
