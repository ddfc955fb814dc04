#pragma once
// What a notice puts into the shell's balloon fields, and the line it writes to the error
// stream. The flag values are the shell's NIIF_* numbers.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessivo {

// Sizes of the shell's fixed text fields in UTF-16 units, the terminating NUL included.
inline constexpr std::size_t kBalloonTitleCapacity = 64;
inline constexpr std::size_t kBalloonTextCapacity = 256;
inline constexpr std::size_t kTipCapacity = 128;

inline constexpr std::uint32_t kBalloonInfo = 0x01;       // NIIF_INFO
inline constexpr std::uint32_t kBalloonWarning = 0x02;    // NIIF_WARNING
inline constexpr std::uint32_t kBalloonUser = 0x04;       // NIIF_USER
inline constexpr std::uint32_t kBalloonNoSound = 0x10;    // NIIF_NOSOUND
inline constexpr std::uint32_t kBalloonLargeIcon = 0x20;  // NIIF_LARGE_ICON

// The UTF-16 units of `text` that fit a field of `capacity` units before its NUL: at most
// capacity - 1, cut even between the two units of a surrogate pair.
std::u16string units_for_field(std::string_view text, std::size_t capacity);

struct BalloonFields {
  std::u16string title;  // at most 63 units
  std::u16string text;   // at most 255 units
  std::uint32_t flags = 0;
  bool uses_large_icon = false;  // hBalloonIcon is the large program icon
};

// Errors show the warning icon and sound; information is silent and shows the program's
// large icon when there is one, else the system's information icon.
BalloonFields balloon_fields(std::string_view title, std::string_view text, bool is_error,
                             bool has_large_icon);

// "<title>: <text>" and a line feed, whole (never cut).
std::string notice_line(std::string_view title, std::string_view text);

}  // namespace tessivo
