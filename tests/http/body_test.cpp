#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "http/http.h"

namespace tessivo {
namespace {

using std::chrono::steady_clock;

HttpRequest ranged(std::uint64_t start, std::optional<std::uint64_t> end,
                   std::uint64_t max_bytes = 1 << 20) {
  HttpRequest request;
  request.url = "https://localhost/x";
  request.start = start;
  request.end = end;
  request.max_bytes = max_bytes;
  return request;
}

// A server body of `size` bytes (0, 1, 2... mod 256) read in the given pieces; the last piece
// size repeats while bytes remain.
struct Outcome {
  HttpOutcome outcome;
  std::string delivered;
  std::vector<std::size_t> chunks;  // sizes the sink was called with
  int reads = 0;
};

Outcome run(const HttpRequest& request, std::uint32_t status, std::size_t size,
            std::vector<std::size_t> pieces, int stop_at_chunk = -1, int fail_at_read = -1,
            std::optional<std::uint64_t> announced = std::nullopt) {
  Outcome result{};
  std::size_t sent = 0;
  std::size_t next = 0;
  const BodyRead read = [&](std::span<std::uint8_t> buffer) -> std::optional<std::size_t> {
    if (result.reads++ == fail_at_read) return std::nullopt;
    const std::size_t want = pieces[std::min(next++, pieces.size() - 1)];
    const std::size_t count = std::min({want, size - sent, buffer.size()});
    for (std::size_t i = 0; i < count; ++i) buffer[i] = static_cast<std::uint8_t>(sent + i);
    sent += count;
    return count;
  };
  const RawSink sink = [&](std::span<const std::uint8_t> chunk) {
    EXPECT_FALSE(chunk.empty());
    result.chunks.push_back(chunk.size());
    result.delivered.append(chunk.begin(), chunk.end());
    return static_cast<int>(result.chunks.size()) - 1 != stop_at_chunk;
  };
  result.outcome =
      receive_body(request, status, announced, read, sink, [] { return steady_clock::now(); });
  return result;
}

std::string bytes_from(std::size_t first, std::size_t last) {
  std::string out;
  for (std::size_t i = first; i <= last; ++i) out.push_back(static_cast<char>(i));
  return out;
}

TEST(HttpRange, HeaderOnlyWhenARangeIsWanted) {
  EXPECT_EQ(range_header(ranged(0, std::nullopt)), std::nullopt);
  EXPECT_EQ(range_header(ranged(5, std::nullopt)), "Range: bytes=5-");
  EXPECT_EQ(range_header(ranged(0, 9)), "Range: bytes=0-9");
  EXPECT_EQ(range_header(ranged(7, 7)), "Range: bytes=7-7");
  EXPECT_TRUE(range_is_valid(ranged(7, 7)));
  EXPECT_FALSE(range_is_valid(ranged(8, 7)));
  EXPECT_FALSE(range_is_valid(ranged(0, UINT64_MAX)));
}

TEST(HttpStatus, AcceptsOnly200AndA206ToARange) {
  EXPECT_TRUE(BodyCounter::for_status(ranged(0, std::nullopt), 200));
  EXPECT_FALSE(BodyCounter::for_status(ranged(0, std::nullopt), 206));
  EXPECT_TRUE(BodyCounter::for_status(ranged(4, std::nullopt), 206));
  EXPECT_TRUE(BodyCounter::for_status(ranged(0, 3), 206));
  for (std::uint32_t status : {0u, 201u, 204u, 301u, 304u, 404u, 416u, 500u}) {
    EXPECT_FALSE(BodyCounter::for_status(ranged(0, 3), status)) << status;
  }
}

TEST(HttpBodyCounter, DropsTheLeadingBytesOfAWholeAnswerAndCutsAtTheRangeEnd) {
  auto counter = *BodyCounter::for_status(ranged(5, 12), 200);
  EXPECT_EQ(counter.to_drop(), 5u);
  EXPECT_EQ(counter.wanted(), 8u);
  const std::vector<std::uint8_t> read(3, 0);
  // 3 read, 3 dropped: nothing delivered.
  auto piece = counter.take(read);
  EXPECT_TRUE(piece.chunk.empty());
  EXPECT_EQ(counter.to_drop(), 2u);
  // 3 read, the last 2 dropped, 1 delivered.
  piece = counter.take(read);
  EXPECT_EQ(piece.chunk.size(), 1u);
  EXPECT_EQ(counter.to_drop(), 0u);
  EXPECT_EQ(counter.wanted(), 7u);
  const std::vector<std::uint8_t> big(100, 0);
  piece = counter.take(big);
  EXPECT_EQ(piece.chunk.size(), 7u);  // cut at the range's end
  EXPECT_TRUE(counter.range_complete());
  EXPECT_EQ(counter.delivered(), 8u);
  // A 206 keeps every byte.
  EXPECT_EQ(BodyCounter::for_status(ranged(5, 12), 206)->to_drop(), 0u);
}

TEST(HttpBody, DeliversExactlyTheRequestedBytes) {
  const struct {
    const char* what;
    HttpRequest request;
    std::uint32_t status;
    std::size_t size;
    std::vector<std::size_t> pieces;
    HttpOutcome outcome;
    std::string delivered;
    int reads;
  } cases[] = {
      {"whole body", ranged(0, std::nullopt), 200, 10, {4, 6}, HttpOutcome::Done,
       bytes_from(0, 9), 3},
      {"range answered 200", ranged(3, 6), 200, 10, {2, 2, 6}, HttpOutcome::Done,
       bytes_from(3, 6), 3},
      {"range answered 206", ranged(3, 6), 206, 4, {3, 1}, HttpOutcome::Done, bytes_from(0, 3),
       2},
      {"206 sending more than the range", ranged(3, 6), 206, 100, {100}, HttpOutcome::Done,
       bytes_from(0, 3), 1},
      {"open range answered 200", ranged(4, std::nullopt), 200, 9, {3, 3, 3}, HttpOutcome::Done,
       bytes_from(4, 8), 4},
      {"start beyond a whole body", ranged(40, std::nullopt), 200, 9, {5}, HttpOutcome::Done, "",
       3},
      {"206 to no range", ranged(0, std::nullopt), 206, 9, {9}, HttpOutcome::Server, "", 0},
      {"404", ranged(0, std::nullopt), 404, 9, {9}, HttpOutcome::Server, "", 0},
      {"500", ranged(2, 5), 500, 9, {9}, HttpOutcome::Server, "", 0},
      {"body ends before the range's end", ranged(0, 9), 206, 5, {5}, HttpOutcome::Network,
       bytes_from(0, 4), 2},
      {"200 ends before the range's end", ranged(3, 9), 200, 5, {5}, HttpOutcome::Network,
       bytes_from(3, 4), 2},
      {"short body without a range", ranged(0, std::nullopt), 200, 3, {2}, HttpOutcome::Done,
       bytes_from(0, 2), 3},
      {"empty body", ranged(0, std::nullopt), 200, 0, {2}, HttpOutcome::Done, "", 1},
      {"exactly max_bytes", ranged(0, std::nullopt, 10), 200, 10, {4}, HttpOutcome::Done,
       bytes_from(0, 9), 4},
      {"max_bytes + 1", ranged(0, std::nullopt, 10), 200, 11, {4}, HttpOutcome::Server,
       bytes_from(0, 7), 3},
      {"max_bytes counts only delivered bytes", ranged(6, std::nullopt, 4), 200, 10, {10},
       HttpOutcome::Done, bytes_from(6, 9), 2},
  };
  for (const auto& c : cases) {
    const Outcome result = run(c.request, c.status, c.size, c.pieces);
    EXPECT_EQ(result.outcome, c.outcome) << c.what;
    EXPECT_EQ(result.delivered, c.delivered) << c.what;
    EXPECT_EQ(result.reads, c.reads) << c.what;
  }
}

TEST(HttpBody, AConnectionThatEndsBeforeTheAnnouncedLengthIsANetworkFailure) {
  // Some platforms report such an end as a normal one.
  const auto whole = ranged(0, std::nullopt);
  EXPECT_EQ(run(whole, 200, 600, {100}, -1, -1, 1000).outcome, HttpOutcome::Network);
  EXPECT_EQ(run(whole, 200, 1000, {100}, -1, -1, 1000).outcome, HttpOutcome::Done);
  // The leading bytes of a whole answer to a range count too.
  EXPECT_EQ(run(ranged(300, std::nullopt), 200, 1000, {100}, -1, -1, 1000).delivered,
            bytes_from(300, 999));
  EXPECT_EQ(parse_content_length("1234"), 1234u);
  EXPECT_EQ(parse_content_length("18446744073709551615"), UINT64_MAX);
  for (const char* bad : {"", " 12", "12 ", "-1", "1e3", "18446744073709551616"}) {
    EXPECT_EQ(parse_content_length(bad), std::nullopt) << bad;
  }
}

TEST(HttpBody, ASinkThatStopsEndsTheTransferAtOnce) {
  const Outcome result = run(ranged(0, std::nullopt), 200, 100, {10}, /*stop_at_chunk=*/0);
  EXPECT_EQ(result.outcome, HttpOutcome::Stopped);
  EXPECT_EQ(result.reads, 1);
  EXPECT_EQ(result.chunks.size(), 1u);
}

TEST(HttpBody, AFailedReadIsANetworkFailure) {
  const Outcome result = run(ranged(0, std::nullopt), 200, 100, {10}, -1, /*fail_at_read=*/2);
  EXPECT_EQ(result.outcome, HttpOutcome::Network);
  EXPECT_EQ(result.delivered, bytes_from(0, 19));
}

TEST(HttpBody, APassedDeadlineStopsBeforeTheNextRead) {
  HttpRequest request = ranged(0, std::nullopt);
  auto now = steady_clock::time_point{} + std::chrono::seconds(100);
  request.deadline = now + std::chrono::seconds(1);
  int reads = 0;
  const BodyRead read = [&](std::span<std::uint8_t> buffer) -> std::optional<std::size_t> {
    ++reads;
    now += std::chrono::milliseconds(600);  // each read takes its time
    buffer[0] = 1;
    return 1;
  };
  const auto outcome =
      receive_body(request, 200, std::nullopt, read, [](auto) { return true; }, [&] { return now; });
  EXPECT_EQ(outcome, HttpOutcome::Network);
  EXPECT_EQ(reads, 2);  // at 100.6 s still before the deadline, at 101.2 s past it
}

TEST(HttpBody, TypedSinksKeepTheirFailure) {
  enum class Mine { Full, Broken };
  const auto transfer = [](const HttpRequest&, const RawSink& sink) {
    const std::uint8_t byte = 1;
    return sink({&byte, 1}) ? HttpOutcome::Done : HttpOutcome::Stopped;
  };
  const HttpSink<Mine> refuses = [](auto) { return std::expected<void, Mine>(std::unexpect, Mine::Broken); };
  const auto result = run_with_sink<Mine>(transfer, ranged(0, std::nullopt), refuses);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), HttpError<Mine>::stopped(Mine::Broken));
  const HttpSink<Mine> takes = [](auto) { return std::expected<void, Mine>(); };
  EXPECT_TRUE(run_with_sink<Mine>(transfer, ranged(0, std::nullopt), takes));
}

}  // namespace
}  // namespace tessivo
