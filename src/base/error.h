#pragma once
// The error value that failing operations hand back: it carries its display text.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace tessivo {

class Error {
 public:
  enum class Kind : uint8_t {
    Message,   // a text of the program's own
    Os,        // a Windows or file error: a code with the system's message
    Platform,  // a COM or WinRT failure: an HRESULT with its message
  };

  static Error message(std::string text);
  // "<system message> (os error <code>)"
  static Error os(uint32_t code, std::string_view system_message);
  // "<message> (0x80004005)", or "0x80004005" alone when there is no message; a call that
  // succeeded but handed back nothing is platform(0, "").
  static Error platform(int32_t hresult, std::string_view message);

  Kind kind() const { return kind_; }
  // The Windows error code or the HRESULT's bits; 0 for a message.
  uint32_t code() const { return code_; }
  const std::string& text() const { return text_; }

  // A text in front of this one: "<context><separator><text>".
  Error with_context(std::string_view context, std::string_view separator = ": ") const;

  bool operator==(const Error&) const = default;

 private:
  Error(Kind kind, uint32_t code, std::string text)
      : kind_(kind), code_(code), text_(std::move(text)) {}

  Kind kind_;
  uint32_t code_;
  std::string text_;
};

template <typename T>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> fail(std::string text) {
  return std::unexpected(Error::message(std::move(text)));
}

// The system's messages end with a line break (and some with blanks): drop them.
std::string_view trim_system_message(std::string_view message);

}  // namespace tessivo
