#include "http/http.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <vector>

namespace tessivo {

std::optional<std::string> range_header(const HttpRequest& request) {
  if (request.start == 0 && !request.end) return std::nullopt;
  std::string header = "Range: bytes=" + std::to_string(request.start) + "-";
  if (request.end) header += std::to_string(*request.end);
  return header;
}

bool range_is_valid(const HttpRequest& request) {
  if (!request.end) return true;
  return *request.end >= request.start &&
         *request.end - request.start < std::numeric_limits<std::uint64_t>::max();
}

std::optional<BodyCounter> BodyCounter::for_status(const HttpRequest& request,
                                                   std::uint32_t status,
                                                   std::optional<std::uint64_t> announced) {
  std::uint64_t to_drop = 0;
  if (status == 200) {
    to_drop = request.start;
  } else if (status != 206 || !range_header(request)) {
    return std::nullopt;
  }
  std::optional<std::uint64_t> wanted;
  if (request.end) wanted = *request.end - request.start + 1;
  return BodyCounter(to_drop, wanted, request.max_bytes, announced);
}

BodyCounter::Piece BodyCounter::take(std::span<const std::uint8_t> read) {
  received_ += read.size();
  const std::uint64_t dropped = std::min<std::uint64_t>(read.size(), to_drop_);
  std::span<const std::uint8_t> chunk = read.subspan(static_cast<std::size_t>(dropped));
  if (wanted_ && chunk.size() > *wanted_) chunk = chunk.first(static_cast<std::size_t>(*wanted_));
  // delivered_ never passes max_bytes_: a read that would is refused whole.
  if (chunk.size() > max_bytes_ - delivered_) return Piece{{}, true};
  delivered_ += chunk.size();
  if (wanted_) *wanted_ -= chunk.size();
  to_drop_ -= dropped;
  return Piece{chunk, false};
}

bool is_redirect_status(std::uint32_t status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

namespace {

bool starts_with_scheme(std::string_view text, std::string_view scheme) {
  if (text.size() < scheme.size()) return false;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    const char c = text[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != scheme[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> redirect_target(std::string_view current, std::string_view location) {
  while (!location.empty() && (location.front() == ' ' || location.front() == '\t')) {
    location.remove_prefix(1);
  }
  while (!location.empty() && (location.back() == ' ' || location.back() == '\t')) {
    location.remove_suffix(1);
  }
  if (location.empty() || !starts_with_scheme(current, "https://")) return std::nullopt;
  if (starts_with_scheme(location, "https://")) return std::string(location);
  const std::size_t colon = location.find(':');
  const std::size_t slash = location.find('/');
  if (colon != std::string_view::npos && (slash == std::string_view::npos || colon < slash)) {
    return std::nullopt;  // another scheme
  }
  if (location.starts_with("//")) return "https:" + std::string(location);
  const std::size_t authority_end = current.find_first_of("/?#", 8);
  const std::string_view origin = current.substr(0, authority_end);
  if (location.front() == '/') return std::string(origin) + std::string(location);
  // Relative to the current path's folder.
  std::string_view path =
      authority_end == std::string_view::npos ? "/" : current.substr(authority_end);
  path = path.substr(0, path.find_first_of("?#"));
  if (path.empty() || path.front() != '/') path = "/";
  return std::string(origin) + std::string(path.substr(0, path.rfind('/') + 1)) +
         std::string(location);
}

std::optional<std::uint64_t> parse_content_length(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

HttpOutcome receive_body(const HttpRequest& request, std::uint32_t status,
                         std::optional<std::uint64_t> announced, const BodyRead& read,
                         const RawSink& sink, const Clock& now) {
  auto counter = BodyCounter::for_status(request, status, announced);
  if (!counter) return HttpOutcome::Server;
  std::vector<std::uint8_t> buffer(kHttpReadBuffer);
  for (;;) {
    if (request.deadline && now() > *request.deadline) return HttpOutcome::Network;
    const auto count = read(buffer);
    if (!count) return HttpOutcome::Network;
    if (*count == 0) return counter->complete_at_end() ? HttpOutcome::Done : HttpOutcome::Network;
    const auto piece = counter->take(std::span<const std::uint8_t>(buffer).first(*count));
    if (piece.too_long) return HttpOutcome::Server;
    if (!piece.chunk.empty() && !sink(piece.chunk)) return HttpOutcome::Stopped;
    if (counter->range_complete()) return HttpOutcome::Done;
  }
}

}  // namespace tessivo
