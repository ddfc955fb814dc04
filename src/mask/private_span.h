#pragma once
// What masking finds in a searched text, shared by the rules and the privacy model.

#include <cstdint>
#include <string_view>

namespace tessivo {

enum class PrivateKind : uint8_t {
  Secret = 0,
  AccountNumber = 1,
  Email = 2,
  Phone = 3,
  Name = 4,
  Address = 5,
  Date = 6,
  Link = 7,
  IpAddress = 8,
};

// The label of the masking report: "secret", "account number", ...
std::string_view private_kind_label(PrivateKind kind);

// Byte offsets into the UTF-8 text that was searched; end exclusive, both on character
// boundaries.
struct PrivateSpan {
  uint64_t start = 0;
  uint64_t end = 0;
  PrivateKind kind = PrivateKind::Secret;

  friend bool operator==(const PrivateSpan&, const PrivateSpan&) = default;
};

}  // namespace tessivo
