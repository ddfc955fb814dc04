#include "preferences/folder_path.h"

namespace tessivo {
namespace {

bool is_letter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// One name of a share's "\\server\share": not empty, no "/" (which Windows reads as "\").
bool is_share_part(std::u16string_view part) {
  return !part.empty() && part.find(u'/') == std::u16string_view::npos;
}

bool is_share_path(std::u16string_view path) {
  if (!path.starts_with(u"\\\\")) return false;
  const std::u16string_view rest = path.substr(2);
  const std::size_t server_end = rest.find(u'\\');
  if (server_end == std::u16string_view::npos) return false;
  const std::u16string_view server = rest.substr(0, server_end);
  if (!is_share_part(server) || server == u"?" || server == u".") return false;
  const std::u16string_view after = rest.substr(server_end + 1);
  return is_share_part(after.substr(0, after.find(u'\\')));
}

}  // namespace

bool is_full_folder_path(std::u16string_view path) {
  if (path.find(u'\0') != std::u16string_view::npos) return false;
  if (path.size() >= 3 && is_letter(path[0]) && path[1] == u':' && path[2] == u'\\') return true;
  return is_share_path(path);
}

}  // namespace tessivo
