#pragma once
// One HTTPS GET as the program sees it, apart from the platform that carries it out: the
// request, its failures, the sink that takes the body, and the byte counting that turns what
// the server sends into exactly the requested bytes.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace tessivo {

struct HttpRequest {
  std::string url;  // only https addresses are fetched
  std::uint64_t start = 0;
  std::optional<std::uint64_t> end;  // inclusive; absent = to the end of the resource
  std::optional<std::chrono::steady_clock::time_point> deadline;
  std::uint64_t max_bytes = 0;  // the most body bytes the sink may receive
};

enum class HttpFailure : std::uint8_t { Network, Server, Stopped };

// A failed transfer; Stopped carries the failure the sink answered with (E is a small,
// default-constructible value).
template <typename E>
class HttpError {
 public:
  static HttpError network() { return HttpError(HttpFailure::Network, E{}); }
  static HttpError server() { return HttpError(HttpFailure::Server, E{}); }
  static HttpError stopped(E failure) { return HttpError(HttpFailure::Stopped, std::move(failure)); }

  HttpFailure kind() const { return kind_; }
  const E& failure() const { return failure_; }  // meaningful for Stopped only
  bool operator==(const HttpError& other) const {
    return kind_ == other.kind_ && (kind_ != HttpFailure::Stopped || failure_ == other.failure_);
  }

 private:
  HttpError(HttpFailure kind, E failure) : kind_(kind), failure_(std::move(failure)) {}
  HttpFailure kind_;
  E failure_;
};

template <typename E>
using HttpResult = std::expected<void, HttpError<E>>;

// Called with each chunk of the body (never empty), in order; a failure stops the transfer.
template <typename E>
using HttpSink = std::function<std::expected<void, E>(std::span<const std::uint8_t>)>;

// The platform's side: true from the sink means go on.
enum class HttpOutcome : std::uint8_t { Done, Network, Server, Stopped };
using RawSink = std::function<bool(std::span<const std::uint8_t>)>;

// Runs a platform transfer with a typed sink, keeping the sink's failure for the result.
template <typename E, typename Transfer>
HttpResult<E> run_with_sink(Transfer&& transfer, const HttpRequest& request,
                            const HttpSink<E>& sink) {
  std::optional<E> failure;
  const HttpOutcome outcome = transfer(request, [&](std::span<const std::uint8_t> chunk) {
    auto answer = sink(chunk);
    if (answer) return true;
    failure.emplace(std::move(answer.error()));
    return false;
  });
  switch (outcome) {
    case HttpOutcome::Done:
      return {};
    case HttpOutcome::Network:
      return std::unexpected(HttpError<E>::network());
    case HttpOutcome::Server:
      return std::unexpected(HttpError<E>::server());
    case HttpOutcome::Stopped:
      break;
  }
  return std::unexpected(HttpError<E>::stopped(std::move(*failure)));
}

// "Range: bytes=start-end" or "Range: bytes=start-", when a range is wanted at all.
std::optional<std::string> range_header(const HttpRequest& request);

// A range whose end lies before its start (or spans all 2^64 bytes) asks for nothing that
// can be delivered.
bool range_is_valid(const HttpRequest& request);

// Turns the server's reads into the requested bytes. Made once the status is known.
class BodyCounter {
 public:
  // 200 delivers the whole resource, so the bytes before `start` are dropped here; 206 only
  // answers a request that sent a range. Any other status: none. `announced` is the
  // response's Content-Length when it has one.
  static std::optional<BodyCounter> for_status(const HttpRequest& request, std::uint32_t status,
                                               std::optional<std::uint64_t> announced = {});

  struct Piece {
    std::span<const std::uint8_t> chunk;  // what goes to the sink; may be empty
    bool too_long = false;                // delivering it would pass max_bytes
  };
  // The part of one read that goes to the sink. Counts it as delivered.
  Piece take(std::span<const std::uint8_t> read);
  // The range's last byte has been delivered: nothing more is read.
  bool range_complete() const { return wanted_ && *wanted_ == 0; }
  // The body ended: success unless a range end has not been reached or the connection ended
  // before the announced length (which the platform may report as a normal end).
  bool complete_at_end() const {
    return (!wanted_ || *wanted_ == 0) && (!announced_ || received_ >= *announced_);
  }

  std::uint64_t to_drop() const { return to_drop_; }
  std::optional<std::uint64_t> wanted() const { return wanted_; }
  std::uint64_t delivered() const { return delivered_; }

 private:
  BodyCounter(std::uint64_t to_drop, std::optional<std::uint64_t> wanted, std::uint64_t max_bytes,
              std::optional<std::uint64_t> announced)
      : to_drop_(to_drop), wanted_(wanted), max_bytes_(max_bytes), announced_(announced) {}
  std::uint64_t to_drop_;
  std::optional<std::uint64_t> wanted_;
  std::uint64_t max_bytes_;
  std::optional<std::uint64_t> announced_;
  std::uint64_t received_ = 0;  // every byte read, dropped ones too
  std::uint64_t delivered_ = 0;
};

// Fills the buffer with the next bytes of the body: the count (0 at its end), or none when
// the read failed.
using BodyRead = std::function<std::optional<std::size_t>(std::span<std::uint8_t>)>;
using Clock = std::function<std::chrono::steady_clock::time_point()>;

inline constexpr std::size_t kHttpReadBuffer = 65536;

// Everything after the status code: its check, then the reads, each after a look at the
// deadline, until the body or the wanted range ends or something fails.
HttpOutcome receive_body(const HttpRequest& request, std::uint32_t status,
                         std::optional<std::uint64_t> announced, const BodyRead& read,
                         const RawSink& sink, const Clock& now);

// The statuses whose answer names another address to ask (Location). The program follows
// them itself, so that a redirect never leaves https and keeps the request's headers.
bool is_redirect_status(std::uint32_t status);
inline constexpr int kHttpMaxRedirects = 5;

// The https address that a Location value leads to from `current` (an https address): an
// absolute one as it is, one without a scheme or a path relative to `current`. None for
// another scheme or an empty value.
std::optional<std::string> redirect_target(std::string_view current, std::string_view location);

// A Content-Length value: decimal digits only.
std::optional<std::uint64_t> parse_content_length(std::string_view text);

}  // namespace tessivo
