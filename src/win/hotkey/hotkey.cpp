#include "win/hotkey/hotkey.h"

#include <vector>

#include "hotkey/finish_keys.h"
#include "hotkey/key_label.h"
#include "win/base/text.h"
#include "win/hotkey/hotkey_services.h"

namespace tessivo::win {
namespace {

constexpr UINT left_of_1_scan_code = 41;

std::vector<HKL> installed_layouts() {
  const int count = GetKeyboardLayoutList(0, nullptr);
  if (count <= 0) return {};
  std::vector<HKL> layouts(static_cast<std::size_t>(count));
  const int got = GetKeyboardLayoutList(count, layouts.data());
  layouts.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return layouts;
}

std::optional<std::string> locale_name_of(HKL layout) {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  const LCID id = LOWORD(reinterpret_cast<UINT_PTR>(layout));
  if (LCIDToLocaleName(id, name, LOCALE_NAME_MAX_LENGTH, 0) <= 0) return std::nullopt;
  return narrow(name);
}

class MainWindowKeysPage final : public KeysPageHost {
 public:
  std::shared_ptr<const Settings> settings_in_force() override {
    return hotkey_services::current_settings();
  }
  std::optional<std::string> apply_settings(Settings settings) override {
    return hotkey_services::apply_settings(std::move(settings));
  }
  std::optional<std::string> settings_file_mistake() override {
    return hotkey_services::settings_file_mistake();
  }
  void keys_post(const nlohmann::json& message) override { hotkey_services::keys_post(message); }
  void keys_close() override { hotkey_services::keys_close(); }
  HotkeyWindow* main_window() override {
    const HWND main = hotkey_services::main_window();
    if (!main) return nullptr;
    window_.emplace(main);
    return &*window_;
  }
  void set_hotkey_in_force(const std::optional<Hotkey>& hotkey) override {
    hotkey_services::set_app_state_hotkey(hotkey);
  }
  void notify_error(std::string_view title, std::string_view text) override {
    hotkey_services::notify_error(title, text);
  }
  void guide_open() override { hotkey_services::guide_open(); }

 private:
  std::optional<WindowHotkeys> window_;
};

}  // namespace

std::uint16_t layout_key_of(HKL layout) {
  const UINT vk = MapVirtualKeyExW(left_of_1_scan_code, MAPVK_VSC_TO_VK_EX, layout);
  const UINT character = vk != 0 ? MapVirtualKeyExW(vk, MAPVK_VK_TO_CHAR, layout) : 0;
  return layout_key(vk, character);
}

std::uint16_t SystemKeyboardLayouts::foreground_key() {
  const DWORD thread = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
  return layout_key_of(GetKeyboardLayout(thread));
}

std::vector<std::uint16_t> SystemKeyboardLayouts::installed_keys() {
  std::vector<std::uint16_t> keys;
  for (const HKL layout : installed_layouts()) keys.push_back(layout_key_of(layout));
  return keys;
}

KeyboardLayouts& system_layouts() {
  static SystemKeyboardLayouts layouts;
  return layouts;
}

bool WindowHotkeys::register_key(int id, std::uint32_t modifiers, std::uint16_t vk) {
  return RegisterHotKey(window_, id, modifiers, vk) != FALSE;
}

void WindowHotkeys::unregister_key(int id) { UnregisterHotKey(window_, id); }

void WindowHotkeys::set_layout_timer(bool running) {
  if (running) {
    SetTimer(window_, layout_timer_id, layout_timer_ms, nullptr);
  } else {
    KillTimer(window_, layout_timer_id);
  }
}

RegisteredHotkeyCell& registered_hotkey_cell() {
  thread_local RegisteredHotkeyCell cell;
  return cell;
}

bool register_hotkey(HWND window, const Hotkey& hotkey, KeyboardLayouts& layouts) {
  WindowHotkeys hotkeys(window);
  return tessivo::register_hotkey(registered_hotkey_cell(), hotkeys, layouts, hotkey);
}

bool test_hotkey(HWND window, const Hotkey& hotkey, KeyboardLayouts& layouts) {
  WindowHotkeys hotkeys(window);
  return tessivo::test_hotkey(hotkeys, layouts, hotkey);
}

void follow_keyboard_layout(HWND window, KeyboardLayouts& layouts) {
  WindowHotkeys hotkeys(window);
  tessivo::follow_keyboard_layout(registered_hotkey_cell(), hotkeys, layouts);
}

bool unregister_hotkey(HWND window) {
  WindowHotkeys hotkeys(window);
  return tessivo::unregister_hotkey(registered_hotkey_cell(), hotkeys);
}

void set_hotkey_suspended(HotkeyHolder holder, bool suspend) {
  const HWND main = hotkey_services::main_window();
  if (!main) return;
  WindowHotkeys hotkeys(main);
  tessivo::set_hotkey_suspended(registered_hotkey_cell(), hotkeys, system_layouts(), holder,
                                suspend);
}

std::optional<std::string> key_left_of_1_label(Language language) {
  const std::vector<HKL> layouts = installed_layouts();
  std::vector<std::optional<std::string>> names;
  for (const HKL layout : layouts) names.push_back(locale_name_of(layout));
  const auto chosen = layout_for_language(names, language);
  if (!chosen) return std::nullopt;
  const HKL layout = layouts[*chosen];
  const UINT vk = MapVirtualKeyExW(left_of_1_scan_code, MAPVK_VSC_TO_VK_EX, layout);
  return key_label(vk, vk != 0 ? MapVirtualKeyExW(vk, MAPVK_VK_TO_CHAR, layout) : 0);
}

void finish_keys(const std::optional<std::string>& text) {
  MainWindowKeysPage host;
  tessivo::finish_keys(text, registered_hotkey_cell(), system_layouts(), host);
}

}  // namespace tessivo::win
