// Hotkey texts as a settings file or a page may hold them: no crash, a hotkey with only
// known flags and a key, or a message that quotes the text; and the key label of any lookup.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "hotkey/hotkey.h"
#include "hotkey/key_label.h"
#include "hotkey/upper_case.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tessivo;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto hotkey = parse_hotkey(text);
  if (hotkey) {
    constexpr std::uint32_t known = hotkey_modifier::alt | hotkey_modifier::control |
                                    hotkey_modifier::shift | hotkey_modifier::win |
                                    hotkey_modifier::no_repeat;
    if (!(hotkey->modifiers & hotkey_modifier::no_repeat) || (hotkey->modifiers & ~known))
      std::abort();
    if (hotkey->vk == 0) std::abort();
  } else if (hotkey.error().text().find(text) == std::string::npos) {
    std::abort();
  }
  if (size >= 8) {
    std::uint32_t vk = 0, character = 0;
    for (int i = 0; i < 4; ++i) vk = vk << 8 | data[i];
    for (int i = 4; i < 8; ++i) character = character << 8 | data[i];
    if (const auto label = key_label(vk, character); label && label->empty()) std::abort();
    const char32_t c = character % 0x110000;
    if (upper_case(c).empty()) std::abort();
  }
  return 0;
}
