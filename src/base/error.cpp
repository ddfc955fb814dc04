#include "base/error.h"

#include <cstdio>

namespace tessivo {

std::string_view trim_system_message(std::string_view message) {
  while (!message.empty()) {
    const char c = message.back();
    if (c != '\r' && c != '\n' && c != ' ' && c != '\t' && c != '\0') break;
    message.remove_suffix(1);
  }
  return message;
}

Error Error::message(std::string text) { return Error(Kind::Message, 0, std::move(text)); }

Error Error::os(uint32_t code, std::string_view system_message) {
  std::string text(trim_system_message(system_message));
  text += " (os error ";
  text += std::to_string(code);
  text += ")";
  return Error(Kind::Os, code, std::move(text));
}

Error Error::platform(int32_t hresult, std::string_view message) {
  const auto bits = static_cast<uint32_t>(hresult);
  char code[16];
  std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(bits));
  const std::string_view trimmed = trim_system_message(message);
  std::string text;
  if (trimmed.empty()) {
    text = code;
  } else {
    text.append(trimmed).append(" (").append(code).append(")");
  }
  return Error(Kind::Platform, bits, std::move(text));
}

Error Error::with_context(std::string_view context, std::string_view separator) const {
  std::string text(context);
  text.append(separator).append(text_);
  return Error(kind_, code_, std::move(text));
}

}  // namespace tessivo
