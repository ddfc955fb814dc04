// Starting with Windows, in the current user's registry.
// ctest: desktop
#include "win/shell/autostart.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "win/base/handles.h"

namespace tessivo::win {
namespace {

constexpr wchar_t kRun[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kApproved[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

std::optional<std::wstring> run_value() {
  wchar_t value[4096];
  DWORD size = sizeof value, type = 0;
  if (RegGetValueW(HKEY_CURRENT_USER, kRun, L"Tessivo", RRF_RT_ANY, &type, value, &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(size % 2, 0u);
  return std::wstring(value, size / 2 - 1);  // the NUL was counted
}

bool approved_value_exists() {
  return RegGetValueW(HKEY_CURRENT_USER, kApproved, L"Tessivo", RRF_RT_ANY, nullptr, nullptr,
                      nullptr) == ERROR_SUCCESS;
}

// The start-up manager's mark for an entry the user turned off.
void mark_turned_off() {
  const BYTE mark[12] = {3};
  ASSERT_EQ(
      RegSetKeyValueW(HKEY_CURRENT_USER, kApproved, L"Tessivo", REG_BINARY, mark, sizeof mark),
      ERROR_SUCCESS);
}

TEST(Autostart, OnWritesTheQuotedProgramPathAndOffDeletesIt) {
  HKEY run = nullptr;
  ASSERT_EQ(
      RegCreateKeyExW(HKEY_CURRENT_USER, kRun, 0, nullptr, 0, KEY_READ, nullptr, &run, nullptr),
      ERROR_SUCCESS);
  RegCloseKey(run);
  wchar_t program[MAX_PATH];
  GetModuleFileNameW(nullptr, program, MAX_PATH);

  mark_turned_off();
  const auto on = set_autostart(true);
  ASSERT_TRUE(on) << on.error().text();
  EXPECT_EQ(run_value(), L"\"" + std::wstring(program) + L"\"");
  EXPECT_FALSE(approved_value_exists());

  mark_turned_off();
  const auto off = set_autostart(false);
  ASSERT_TRUE(off) << off.error().text();
  EXPECT_EQ(run_value(), std::nullopt);
  EXPECT_FALSE(approved_value_exists());

  // Off again, with nothing to delete, still succeeds.
  EXPECT_TRUE(set_autostart(false));
}

}  // namespace
}  // namespace tessivo::win
