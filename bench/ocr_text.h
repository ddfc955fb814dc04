#pragma once
// OCR-like text for the benchmarks: recognised lines of words, numbers and punctuation with
// a little private data among them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bench {

constexpr std::string_view vocabulary[] = {
    "the",
    "invoice",
    "Total:",
    "12.50",
    "EUR",
    "Order",
    "No.",
    "48213",
    "shipped",
    "to",
    "Customer",
    "account",
    "settings",
    "Name",
    "Status",
    "active",
    "2024-03-18",
    "14:32:07",
    "Welcome",
    "back,",
    "Dashboard",
    "Reports",
    "Search",
    "Help",
    "Cancel",
    "OK",
    "File",
    "Edit",
    "View",
    "page",
    "3",
    "of",
    "12",
    "Sign",
    "out",
    "Profile",
    "(optional)",
    "—",
    "Zahlung",
    "erhalten",
    "Спасибо",
    "за",
    "заказ",
    "résumé",
    "naïve",
    "v2.4.1",
    "100%",
    "config.yaml",
    "localhost:8080",
    "user_id",
    "=",
    "42",
    "https://example.com/a/b",
};

constexpr std::string_view private_items[] = {
    "anna.berg@example.org",
    "+49 30 1234 5678",
    "4111 1111 1111 1111",
    "192.168.10.24",
    "password: Winter2024!",
    "ghp_aB3dE5fG7hJ9kL1mN2pQ4rS6tU8vW0xY2zA4",
    "fe80::1ff:fe23:4567",
    "DE89 3704 0044 0532 0130 00",
    "Bearer eyJhbGciOi.eyJzdWIiOi.c2lnbmF0dXJl",
};

// Deterministic: the same text in every run.
inline std::string ocr_like_text(std::size_t bytes) {
  std::string text;
  uint32_t state = 12345;
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  std::size_t line_length = 0;
  while (text.size() < bytes) {
    const uint32_t r = next();
    const std::string_view piece = r % 25 == 0 ? private_items[next() % std::size(private_items)]
                                               : vocabulary[next() % std::size(vocabulary)];
    if (line_length > 0) text.push_back(line_length > 60 ? '\n' : ' ');
    if (line_length > 60) line_length = 0;
    text.append(piece);
    line_length += piece.size() + 1;
  }
  text.resize(bytes);
  return text;
}

}  // namespace bench
