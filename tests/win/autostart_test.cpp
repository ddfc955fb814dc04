// Starting with Windows, in the current user's registry.
// ctest: desktop
#include "win/shell/autostart.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <vector>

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

TEST(Autostart, TheRegistryStateNeedsTheRunTextAndNoTurnedOffMark) {
  const BYTE odd[12] = {3}, even[12] = {2};
  const std::vector<BYTE> too_long(65, 3);
  const DWORD number = 1;
  const std::wstring text = L"\"C:\\Tessivo\\tessivo.exe\"";
  struct Value {
    DWORD type;
    const void* data;
    DWORD size;
  };
  const Value run_text{REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * 2)};
  const Value run_number{REG_DWORD, &number, sizeof number};
  const struct {
    const char* name;
    std::optional<Value> run;
    std::optional<Value> mark;
    bool on;
  } cases[] = {
      {"no Run value", std::nullopt, std::nullopt, false},
      {"Run text", run_text, std::nullopt, true},
      {"Run text, odd mark", run_text, Value{REG_BINARY, odd, sizeof odd}, false},
      {"Run text, even mark", run_text, Value{REG_BINARY, even, sizeof even}, true},
      {"Run text, empty mark", run_text, Value{REG_BINARY, odd, 0}, true},
      {"Run text, mark too long", run_text,
       Value{REG_BINARY, too_long.data(), static_cast<DWORD>(too_long.size())}, true},
      {"Run text, mark not binary", run_text, Value{REG_DWORD, &number, sizeof number}, true},
      {"Run number", run_number, std::nullopt, false},
  };
  for (const auto& c : cases) {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kRun, L"Tessivo");
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kApproved, L"Tessivo");
    if (c.run) {
      ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kRun, L"Tessivo", c.run->type, c.run->data,
                                c.run->size),
                ERROR_SUCCESS);
    }
    if (c.mark) {
      ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kApproved, L"Tessivo", c.mark->type,
                                c.mark->data, c.mark->size),
                ERROR_SUCCESS);
    }
    EXPECT_EQ(autostart_in_registry(), c.on) << c.name;
  }
  RegDeleteKeyValueW(HKEY_CURRENT_USER, kRun, L"Tessivo");
  RegDeleteKeyValueW(HKEY_CURRENT_USER, kApproved, L"Tessivo");
}

}  // namespace
}  // namespace tessivo::win
