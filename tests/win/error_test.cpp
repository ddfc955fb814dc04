// Error texts with the messages of the real system.
#include "win/base/error.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "win/base/handles.h"

namespace tessivo::win {
namespace {

TEST(WinError, FormatsTheLastErrorWithTheSystemsMessage) {
  UniqueFile file(CreateFileW(L"Z:\\no\\such\\tessivo\\file.txt", GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr));
  ASSERT_FALSE(file);
  const DWORD code = GetLastError();
  ASSERT_EQ(code, ERROR_PATH_NOT_FOUND);
  const Error error = last_os_error();
  const std::string message = system_message(code);
  ASSERT_FALSE(message.empty());
  EXPECT_EQ(message.find('\n'), std::string::npos);
  EXPECT_EQ(error.text(), message + " (os error 3)");
  EXPECT_EQ(error.kind(), Error::Kind::Os);
}

TEST(WinError, FormatsAnHresultWithItsMessageOrItsCodeAlone) {
  const Error known = hresult_error(E_OUTOFMEMORY);
  EXPECT_EQ(known.text(), system_message(static_cast<DWORD>(E_OUTOFMEMORY)) + " (0x8007000E)");
  EXPECT_NE(known.text().rfind(" (0x8007000E)"), 0u);
  // A code the system has no message for shows the code alone.
  EXPECT_EQ(hresult_error(static_cast<HRESULT>(0xA0B0C0D0u)).text(), "0xA0B0C0D0");
}

TEST(WinError, HandlesCloseWhenDropped) {
  HANDLE raw = nullptr;
  {
    UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(event);
    raw = event.get();
  }
  DWORD flags = 0;
  EXPECT_FALSE(GetHandleInformation(raw, &flags));
}

}  // namespace
}  // namespace tessivo::win
